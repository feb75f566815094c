// The equations editor's text rules, undo ring and hyperlink decisions, and
// the report value fields and progress figures, computed without a window.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/EquationEditor.h"
#include "core/Settings.h"
#include "views/EditorText.h"
#include "views/Hyperlink.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/ProgressFigures.h"
#include "views/ReportFields.h"
#include "views/UndoRing.h"

using namespace kov;

namespace {

// The click is a 0-based character position. In "y = x[3] + 1" position 5 is the bracket, yet the
// word runs from 4 to 8, so a bracketed index stays with its name. In "y = sin(alpha)" position 9
// gives 8 to 13, because the bracket at 7 ends the search to the left.
TEST(EditorWords, DoubleClickSelectsWholeNamesNumbersAndElements) {
  struct Case { const char* text; int click; const char* word; const char* why; } cases[] = {
      {"y = x[3] + 1", 5, "x[3]", "an array element is one word"},
      {"y = 1.5E3*z", 6, "1.5E3", "a number with exponent is one word"},
      {"y = sin(alpha)", 9, "alpha", "a name right after ( leaves the bracket out"},
      {"T_1 = 300", 1, "T_1", "underscore joins the name"},
      {"a = b", 2, "", "on a delimiter nothing is selected"},
  };
  for (const Case& c : cases) {
    // Both are output parameters and end is exclusive, so end - first is the length. On a
    // delimiter the two must come back equal, which makes the substring empty.
    int first = 0, end = 0;
    WordAt(c.text, c.click, first, end);
    EXPECT_EQ(std::string(c.text).substr(first, end - first), c.word) << c.why;
  }
}

// Under a decimal comma the comma is a number's decimal separator (the list
// separator is then ";"): a double click in 1,5E3 selects the whole number,
// as 1.5E3 under a decimal point, and a whole-word search for 5 does not stop
// inside it.
TEST(EditorWords, TheDecimalCommaBelongsToTheNumber) {
  // The first two rows click on either side of the comma, 6 on the 5 and 4 on the 1, so the search
  // has to cross it in both directions. The f(a; b) and f(a,b) rows show that the list separator
  // still ends a word under each setting.
  struct Case {
    char decimal;
    const char* text;
    int click;
    const char* word;
  } cases[] = {
      {',', "y = 1,5E3*z", 6, "1,5E3"},  {',', "y = 1,5E3*z", 4, "1,5E3"},
      {',', "y = f(a; b)", 6, "a"},      {'.', "y = f(a,b)", 6, "a"},
      {'.', "y = 1.5E3*z", 6, "1.5E3"},
  };
  // Settings is shared by the whole test program, so the separator is put back at the end. The
  // checks in between are EXPECT and not ASSERT: a failing ASSERT would return at once and leave
  // the changed separator to later tests.
  const char saved = Settings.DecimalSeparator;
  for (const Case& c : cases) {
    Settings.DecimalSeparator = c.decimal;
    int first = 0, end = 0;
    WordAt(c.text, c.click, first, end);
    EXPECT_EQ(std::string(c.text).substr(first, end - first), c.word) << c.decimal << " " << c.text;
  }
  Settings.DecimalSeparator = ',';
  // The 5 at position 6 is passed over because the comma before it belongs to the number; the lone
  // 5 at position 10 is the first whole word.
  EXPECT_EQ(FindInText("x = 1,5 + 5", "5", 0, true, false), 10) << "the 5 of 1,5 is no whole word";
  Settings.DecimalSeparator = '.';
  // The same pair of digits under a decimal point: the comma at 3 is now a delimiter, so the 5 at
  // 4 stands alone.
  EXPECT_EQ(FindInText("f(1,5)", "5", 0, true, false), 4) << "under a decimal point the comma separates";
  Settings.DecimalSeparator = saved;
}

// The codes fall into two groups: wbIsDelimiter and wbClassify answer about the character at the
// position, while the left, right and move codes return a new position in the text.
TEST(EditorWords, BreakCodes) {
  // Positions for the checks below: ( 0, ab 1-2, + 4, cd 6-7, ) 8, CR 9, LF 10, ef 11-12, and 13
  // is the end of the text.
  const std::string t = "(ab + cd)\r\nef";
  EXPECT_EQ(EditorWordBreak(t, 0, wbIsDelimiter), 1);
  EXPECT_EQ(EditorWordBreak(t, 1, wbClassify), 0);
  EXPECT_EQ(EditorWordBreak(t, 3, wbLeft), 1) << "after the ( at 0";
  EXPECT_EQ(EditorWordBreak("ab", 2, wbLeft), 0) << "start of text";
  EXPECT_EQ(EditorWordBreak(t, 6, wbRight), 8) << "stops at )";
  // Starting at the e, the move passes the line break at 9 and 10, reaches the ) at 8 and goes on
  // to the c at 6. wbLeft and wbMoveWordLeft therefore treat delimiters differently.
  EXPECT_EQ(EditorWordBreak(t, 11, wbMoveWordLeft), 6) << "the ) reached belongs to the word cd)";
  // With no further word to go to, the result is the length of the text, one past the f.
  EXPECT_EQ(EditorWordBreak(t, 11, wbMoveWordRight), 13);
  // A code that is none of the known ones yields 0.
  EXPECT_EQ(EditorWordBreak(t, 0, 99), 0);
}

// CR LF counts as one break although it is two characters, while two LF are two breaks. A test on
// the length of the selection alone could not tell these apart.
TEST(EditorSelection, OnlyALoneLineBreakCollapses) {
  struct Case { const char* selected; bool collapses; const char* why; } cases[] = {
      {"\r\n", true, "the break of a document line"},
      {"\n", true, "the break as the editor keeps it"},
      {"\r", true, "a bare carriage return"},
      {"\n\n", false, "two breaks select an empty line"},
      {"b\n", false, "a character with the break"},
      {"\r\nx", false, "the break with the next line's first character"},
      {" ", false, "a blank is an ordinary character"},
      {"", false, "nothing selected"},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectionIsLineBreak(c.selected), c.collapses) << c.why;
}

// Shift and the left button are interchangeable here, and either one is enough. The extension goes
// forward only: the length is target - start, for example 45 - 10 = 35, and 0 is still accepted.
TEST(EditorSelection, WheelExtendsFromTheStartToTheTarget) {
  struct Case {
    bool left, shift;
    int start, target;
    bool extends;
    int length;
    const char* why;
  } cases[] = {
      {false, true, 10, 45, true, 35, "Shift: from the start to the target"},
      {true, false, 10, 45, true, 35, "the left button does the same"},
      {true, true, 10, 10, true, 0, "a target at the start leaves an empty selection"},
      {false, true, 10, 9, false, -1, "a target before the start changes nothing"},
      {false, false, 10, 45, false, -1, "a plain wheel turn only scrolls"},
  };
  for (const Case& c : cases) {
    // The -1 is a marker no valid length can equal. The rows that do not extend expect it back,
    // which proves the output is left alone when the function returns false.
    int length = -1;
    EXPECT_EQ(WheelExtendsSelection(c.left, c.shift, c.start, c.target, length), c.extends) << c.why;
    EXPECT_EQ(length, c.length) << c.why;
  }
  // The point is moved up by the delta: a turn towards the user (-120)
  // looks 120 pixels further down, a turn away 120 pixels higher.
  EXPECT_EQ(WheelTargetY(40, -120), 160);
  // Same subtraction as above with the sign turned: 200 - 120 = 80.
  EXPECT_EQ(WheelTargetY(200, 120), 80);
}

// The result is a 0-based position in the line, or -1 when nothing is to be marked. For "(a+(b)"
// the pair at 3 and 5 cancels out and leaves the one at 0; for ")a(" the answer is 0 and the open
// bracket at 2 is not considered.
TEST(EditorBrackets, MarkedBracketAfterEachKey) {
  struct Case { const char* line; int marked; const char* why; } cases[] = {
      {"(a+(", 3, "the innermost ( left open"},
      {"(a+(b)", 0, "the first ( once the inner pair closed"},
      {"(a+(b))", -1, "balanced: the line stays plain"},
      {")a(", 0, "a ) that closes nothing ends the scan"},
      {"x = 1", -1, "no brackets"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnbalancedBracket(c.line), c.marked) << c.why;
  std::string longLine(300, 'a');
  // Index 260 is the 261st character, beyond the 255 that are looked at, so this open bracket goes
  // unreported.
  longLine[260] = '(';
  EXPECT_EQ(UnbalancedBracket(longLine), -1) << "only the first 255 characters count";
}

// Two things are weighed: the kind of key and the distance the caret moved. A step of one, such as
// 4 to 5 or 4 to 3 for Backspace, is adjacent; a larger one, such as 4 to 20, takes a snapshot
// even for a letter. When adjacent, a blank or Enter takes one after a different key, but a letter
// after another letter does not.
TEST(EditorUndo, SnapshotOnlyAtWordBoundariesAndJumps) {
  struct Case { int key, lastKey, sel, lastCaret; bool snap; const char* why; } cases[] = {
      {vkSpace, 'A', 5, 4, true, "blank after a word"},
      {vkSpace, vkSpace, 6, 5, false, "a second blank at the adjacent position"},
      {vkReturn, 'A', 9, 8, true, "Enter"},
      {vkBack, vkBack, 3, 4, false, "repeated Backspace"},
      {'B', 'A', 5, 4, false, "ordinary typing"},
      {'B', 'A', 20, 4, true, "the caret jumped (a click elsewhere)"},
      {vkSpace, vkSpace, 30, 6, true, "a repeat key after a jump"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyUpTakesSnapshot(c.key, c.lastKey, c.sel, c.lastCaret), c.snap) << c.why;
}

// Ranges are positions in the whole text, not in a line, and Last is inclusive; hence the + 1 in
// each length below. A comment that crosses a line break comes back as one range per line, so "{a"
// and "still}" count as two of the eight.
TEST(EditorColours, CommentsStringsUnitsAndDirectives) {
  const std::string text =
      "$UnitSystem SI {set}\r\n"   // 0..19, CRLF 20..21
      "x = 3 [m] + y[2] {a\r\n"     // 22..
      "still} z='abc' \"!note\"\r\n"
      "// line comment";
  const auto r = TextColourRanges(text);
  // This has to be an ASSERT: the lines below index up to r[7], which would read past the end of a
  // shorter vector.
  ASSERT_EQ(r.size(), 8u);
  // The directive covers "$UnitSystem SI", positions 0 to 13. The blank at 14 belongs to neither
  // it nor the comment that starts at 15.
  EXPECT_EQ(r[0], (TColourRange{0, 13, ckDirective}));
  EXPECT_EQ(r[1], (TColourRange{15, 19, ckComment}));
  EXPECT_EQ(r[2].Kind, ckUnits) << "[m] after a number";
  EXPECT_EQ(text.substr(r[2].First, r[2].Last - r[2].First + 1), "[m]");
  EXPECT_EQ(r[3].Kind, ckComment) << "y[2] is an index, so the next range is the comment";
  EXPECT_EQ(text[r[3].First], '{');
  EXPECT_EQ(text.substr(r[3].First, r[3].Last - r[3].First + 1), "{a");
  EXPECT_EQ(text.substr(r[4].First, r[4].Last - r[4].First + 1), "still}") << "continued comment";
  EXPECT_EQ(text.substr(r[5].First, r[5].Last - r[5].First + 1), "'abc'");
  EXPECT_EQ(r[5].Kind, ckString);
  EXPECT_EQ(r[6].Kind, ckBangComment);
  EXPECT_EQ(r[7].Kind, ckComment);
  EXPECT_EQ(text.substr(r[7].First), "// line comment");

  // The state is passed by reference from one line to the next, which is how a comment can stay
  // open across lines. A caller must feed the lines in order with the same state object.
  TColourState s;
  const auto nested = LineColourRanges("{a {b} c} d", s);
  ASSERT_EQ(nested.size(), 1u);
  // The inner pair is at 3 and 5. Without a depth count the comment would end at 5 instead of at
  // the outer brace at 8.
  EXPECT_EQ(nested[0].Last, 8) << "braces nest";
  // All braces are closed, so the state is back at its default and can serve for the next line.
  EXPECT_EQ(s, TColourState{});
  const auto open = LineColourRanges("x {unclosed", s);
  EXPECT_EQ(s.BraceDepth, 1) << "the comment goes on into the next line";
  (void)open;
}

// Positions that matter in the text: T1 at 0, T at 5, t_1 at 9, T at 14. A result is counted from
// the start of the text, not from the start position of the search: a search from 6 still reports
// 14.
TEST(EditorFind, CaseAndWholeWords) {
  const std::string t = "T1 = T + t_1; T = 3";
  // The two flags are whole word first, then match case. The last row differs from
  // std::string::find, which would find an empty string at 0; here it means no match.
  struct Case { const char* what; int from; bool whole, match; int at; const char* why; } cases[] = {
      {"t", 0, false, false, 0, "any case, inside a word"},
      {"t", 0, false, true, 9, "match case"},
      {"T", 0, true, true, 5, "whole word skips T1"},
      {"T", 6, true, true, 14, "from a later start"},
      {"t_1", 0, true, false, 9, "underscore is part of the word"},
      {"x", 0, false, false, -1, "no match"},
      {"", 0, false, false, -1, "nothing to find"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindInText(t, c.what, c.from, c.whole, c.match), c.at) << c.why;
}

TEST(EditorCommands, UnitsVariableNameAndCopyMacro) {
  // Whether the units get brackets depends on what stands before the caret: in an argument
  // position they are inserted bare, elsewhere as [m]. Blanks in between are skipped, here the two
  // at 6 and 7.
  EXPECT_EQ(UnitsInsertText("P = f(  ", 8, "kPa"), "kPa") << "after ( with blanks";
  EXPECT_EQ(UnitsInsertText("x = g(1, ", 9, "m"), "m") << "after the list separator";
  EXPECT_EQ(UnitsInsertText("x = 3 ", 6, "m"), "[m]") << "after a number";
  // Six blanks separate the caret from the bracket, one more than the search goes back, so the
  // bracket is not seen and the units are written as after a number.
  EXPECT_EQ(UnitsInsertText("f(      ", 8, "m"), "[m]") << "more than five blanks";
  EXPECT_EQ(UnitsInsertText("", 0, "m"), "[m]");

  EXPECT_EQ(VariableNameInSelection(" (T_1)="), "T_1");
  // Only the operator at the end is cut off. The index stays, since an array element is a name of
  // its own.
  EXPECT_EQ(VariableNameInSelection("x[3]+"), "x[3]");
  EXPECT_EQ(VariableNameInSelection("=="), "");
  // A name is cut to 30 characters; the 40 given here do not make the call fail.
  EXPECT_EQ(VariableNameInSelection(std::string(40, 'a')).size(), 30u);

  const std::string t = "a = 1\nb = 2\nxyzw = 3";
  EXPECT_EQ(CopyMacroLine(t, 13, 16), "COPY Equations L3 C2:L3 C4")
      << "second to fourth characters of line 3";
  EXPECT_EQ(CopyMacroLine(t, 0, 9), "COPY Equations L1 C1:L2 C3");
}

// The preferences are in hundredths of the positions returned: 2000 gives 20. A 0 ends the list of
// given stops, and the rest of the fifteen are computed from those before it.
TEST(EditorTabs, FromThePreferences) {
  std::array<int, 15> tabs{};
  ASSERT_TRUE(EditorTabPositions({2000, 4000, 0, 0, 0}, tabs));
  for (int k = 0; k < 15; ++k) EXPECT_EQ(tabs[k], 20 * (k + 1)) << "step 20 from the first two";
  ASSERT_TRUE(EditorTabPositions({1000, 0, 0, 0, 0}, tabs));
  // With a single stop given, the others are its multiples: 5 x 10 = 50 here and 15 x 10 = 150 for
  // the last.
  EXPECT_EQ(tabs[4], 50);
  EXPECT_EQ(tabs[14], 150);
  ASSERT_TRUE(EditorTabPositions({1000, 2500, 4500, 0, 0}, tabs));
  EXPECT_EQ(tabs[3], 65) << "2*45-25 continues the last step";
  EXPECT_EQ(tabs[4], 85);
  EXPECT_EQ(tabs[5], 105);
  // The 7 marks entries that were not written. The refused call below still stores 20 in the first
  // entry and leaves the sixth alone, so a caller must go by the return value and not by the
  // contents of the array.
  tabs.fill(7);
  EXPECT_FALSE(EditorTabPositions({0, 4000, 0, 0, 0}, tabs)) << "the pane keeps its stops";
  EXPECT_EQ(tabs[0], 20);
  EXPECT_EQ(tabs[5], 7);
}

// Builds a snapshot with the caret behind the last character, as after typing; the other fields
// keep their defaults.
TEditorSnapshot Snap(const std::string& text) {
  TEditorSnapshot s;
  s.Text = text;
  s.SelStart = static_cast<int>(text.size());
  return s;
}

TEST(UndoRing, FreshRingOffersNothing) {
  TUndoRing ring;
  EXPECT_FALSE(ring.CanUndo());
  EXPECT_FALSE(ring.CanRedo());
}

// The three snapshots take slots 0 to 2. The first undo stores the present text in slot 3 and
// returns slot 2, so that redo has something to go back to.
TEST(UndoRing, ThreeSnapshotsUndoneInTurnThenRedo) {
  TUndoRing ring;
  for (const char* t : {"a", "ab", "abc"}) ring.SaveUndoSnapshot(Snap(t));
  // The present state is supplied through a callback, so the ring can fetch it itself when an undo
  // begins.
  const auto present = [] { return Snap("abcd"); };
  const TEditorSnapshot* s = ring.RestoreUndoSnapshot(true, present);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Text, "abc");
  EXPECT_EQ(ring.Current, 2);
  ASSERT_TRUE(ring.CanRedo());
  s = ring.RestoreUndoSnapshot(false, present);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Text, "abcd") << "the present state saved by the first undo";
  EXPECT_EQ(ring.RestoreUndoSnapshot(false, present), nullptr) << "nothing more to redo";
  // Although the present text is back, UndoDepth stands at 1 and not 0: the redo did not close the
  // walk, so the next undo still starts from "abc".
  EXPECT_EQ(ring.UndoDepth, 1);
  EXPECT_EQ(ring.RedoDepth, 0);
  // Undo continues counting from the last snapshot, not the slot redone.
  s = ring.RestoreUndoSnapshot(true, present);
  EXPECT_EQ(s->Text, "abc");
  s = ring.RestoreUndoSnapshot(true, present);
  EXPECT_EQ(s->Text, "ab");
  s = ring.RestoreUndoSnapshot(true, present);
  EXPECT_EQ(s->Text, "a");
  EXPECT_FALSE(ring.CanUndo()) << "slot 0 restored";
}

// The undo parks "abc" for a redo. The new snapshot must make that unreachable, or redo would
// replace the freshly typed "ax" with text from an abandoned branch.
TEST(UndoRing, TypingAfterUndoDropsRedo) {
  TUndoRing ring;
  ring.SaveUndoSnapshot(Snap("a"));
  ring.SaveUndoSnapshot(Snap("ab"));
  ring.RestoreUndoSnapshot(true, [] { return Snap("abc"); });
  ring.SaveUndoSnapshot(Snap("ax"));
  EXPECT_FALSE(ring.CanRedo());
  // The callback is null here, so the refused redo has to return before asking for the present
  // state.
  EXPECT_EQ(ring.RestoreUndoSnapshot(false, nullptr), nullptr)
      << "a redo key with no undo in progress must not bring back an old snapshot";
  // Head is the slot the next snapshot goes to, so the newest is the one before it. The plain - 1
  // works only because the ring has not wrapped; with Head at 0 it would index slot -1.
  EXPECT_EQ(ring.Slots[ring.Head - 1].Text, "ax");
}

TEST(UndoRing, EightSnapshotsWrapAndStopAfterSevenSteps) {
  TUndoRing ring;
  // Snapshot i holds i + 1 characters, so the length of a restored text tells which slot it came
  // from. Eight of them fill slots 0 to 7 and bring Head back to 0.
  for (int i = 0; i < 8; ++i) ring.SaveUndoSnapshot(Snap(std::string(i + 1, 'x')));
  EXPECT_EQ(ring.Head, 0);
  const auto present = [] { return Snap("now"); };
  const TEditorSnapshot* s = ring.RestoreUndoSnapshot(true, present);
  EXPECT_EQ(ring.Current, 7);
  EXPECT_EQ(s->Text, std::string(8, 'x'));
  s = ring.RestoreUndoSnapshot(false, present);
  EXPECT_EQ(ring.Current, 0) << "redo wraps to the start of the ring";
  EXPECT_EQ(s->Text, "now");
  // Back to the top of the walk, then as far back as the ring reaches: the
  // present state took slot 0, so the oldest snapshot left is "xx" (slot 1).
  TUndoRing r2;
  for (int i = 0; i < 8; ++i) r2.SaveUndoSnapshot(Snap(std::string(i + 1, 'x')));
  std::string last;
  int steps = 0;
  // The walk returns slots 7 down to 1 and then a null pointer, which ends the loop. Slot 0 now
  // holds the present state, so the walk has to stop before it.
  while (const TEditorSnapshot* u = r2.RestoreUndoSnapshot(true, present)) {
    last = u->Text;
    ++steps;
  }
  EXPECT_EQ(steps, 7) << "at most RingSize - 1 steps";
  EXPECT_EQ(last, "xx");
}

// Undo never walks into a slot no snapshot was stored in: it would bring back
// an empty text.
TEST(UndoRing, UndoStopsBeforeSlotsNeverWritten) {
  const auto present = [] { return Snap("now"); };
  TUndoRing fresh;
  EXPECT_EQ(fresh.RestoreUndoSnapshot(true, present), nullptr) << "nothing stored before";
  TUndoRing one;
  one.SaveUndoSnapshot(Snap("before"));
  const TEditorSnapshot* s = one.RestoreUndoSnapshot(true, present);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Text, "before");
  // The refused undo must leave the place in the ring as it was; the redo after it still finds
  // "now".
  EXPECT_EQ(one.RestoreUndoSnapshot(true, present), nullptr) << "the oldest snapshot was reached";
  s = one.RestoreUndoSnapshot(false, present);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Text, "now") << "redo still returns to the present";
}

TEST(UndoRing, SnapshotKeepsStylesSelectionAndTopLine) {
  TUndoRing ring;
  TEditorSnapshot s = Snap("x=1 {c}");
  // The run covers the three characters from 4 on, which is the comment {c}.
  s.Runs.push_back({4, 3, 0x008000, 0xFFFFFF, 2});
  s.TopLine = 12;
  s.SelStart = 2;
  s.SelLength = 3;
  ring.SaveUndoSnapshot(s);
  const TEditorSnapshot* back = ring.RestoreUndoSnapshot(true, [] { return Snap("y"); });
  ASSERT_TRUE(back);
  // Compares the whole snapshot, so a field lost on the way in or out of the ring shows up here.
  EXPECT_EQ(*back, s);
  ring.FreeUndoRing();
  // The count goes to -1, not 0. The null callback in the next check again requires the call to
  // return before it asks for the present state.
  EXPECT_EQ(ring.UndoCount, -1);
  EXPECT_EQ(ring.RestoreUndoSnapshot(true, nullptr), nullptr) << "a freed ring restores nothing";
}

// The decision depends only on the link text and the situation passed in, so no window is needed.
// A part naming a window that is not available is dropped while the rest of the link still takes
// effect.
TEST(Hyperlinks, ProgramLinks) {
  TLinkSituation s;
  s.Plot = true;
  s.PlotTabCount = 1;
  s.Solution = true;
  // Upper and lower case do not matter, as kov_plot1 shows. A tab of 0 means that no particular
  // tab is chosen, which is also the result when the link names a tab beyond PlotTabCount.
  struct Case { const char* link; TLinkWindow w; int tab; TLinkCommand c; const char* why; } cases[] = {
      {"\\\\KOV_SOLVE", TLinkWindow::None, 0, TLinkCommand::Solve, "plain Solve"},
      {"\\\\kov_plot1", TLinkWindow::Plot, 1, TLinkCommand::None, "tab 1 exists"},
      {"\\\\KOV_PLOT2", TLinkWindow::Plot, 0, TLinkCommand::None, "tab 2 missing: current tab"},
      {"\\\\KOV_SOLVETABLE", TLinkWindow::None, 0, TLinkCommand::Solve,
       "no parametric table: SOLVE occurs in it"},
      {"\\\\KOV_PARAMETRIC_SOLVETABLE", TLinkWindow::None, 0, TLinkCommand::Solve,
       "a missing window is not shown"},
      {"\\\\KOV_SOLUTION_MINMAX", TLinkWindow::Solution, 0, TLinkCommand::MinMax, "both parts"},
      {"\\\\KOV_CALCULATOR", TLinkWindow::Calculator, 0, TLinkCommand::None, "always there"},
  };
  for (const Case& c : cases) {
    const TLinkDecision d = DecideLink(c.link, s);
    EXPECT_EQ(d.Kind, TLinkKind::ProgramCommand) << c.why;
    EXPECT_EQ(d.Window, c.w) << c.why;
    EXPECT_EQ(d.PlotTab, c.tab) << c.why;
    EXPECT_EQ(d.Command, c.c) << c.why;
  }
  // The same link as in the table above, which gave Solve without a parametric table, now becomes
  // SolveTable and also names the window.
  s.Parametric = true;
  const TLinkDecision d = DecideLink("\\\\KOV_PARAMETRIC_SOLVETABLE", s);
  EXPECT_EQ(d.Window, TLinkWindow::Parametric);
  EXPECT_EQ(d.Command, TLinkCommand::SolveTable);
}

// A document just read holds its parametric table and its plots before any
// of their windows was shown: the links find them all the same, as the
// Windows menu does (the window is made when the link brings it up).
TEST(Hyperlinks, TablesAndPlotsOfTheDocumentCountBeforeTheirWindows) {
  // Tables and Plots are shared by the whole program. They are emptied first so that only what is
  // made here counts, and emptied again at the end for the tests that follow.
  kov::Tables.Reset();
  kov::Plots.Reset();
  // Kind and size are set in Tables before the call, because CreateTableForm takes no arguments
  // and finds them there.
  kov::Tables.NewTableKind = kov::tkParametric;
  kov::Tables.TableRows[kov::tkParametric] = 2;
  kov::Tables.TableCols[kov::tkParametric] = 1;
  ASSERT_NE(kov::CreateTableForm(), nullptr);
  kov::CreateMPRPtr();
  kov::CreateMPRPtr();
  const TLinkSituation s = CurrentLinkSituation();
  EXPECT_TRUE(s.Parametric);
  EXPECT_TRUE(s.Plot);
  EXPECT_EQ(s.PlotTabCount, 2);
  TLinkDecision d = DecideLink("\\\\KOV_PARAMETRIC_SOLVETABLE", s);
  EXPECT_EQ(d.Window, TLinkWindow::Parametric);
  EXPECT_EQ(d.Command, TLinkCommand::SolveTable);
  d = DecideLink("\\\\KOV_PLOT2", s);
  EXPECT_EQ(d.Window, TLinkWindow::Plot);
  // With two plots the link keeps its tab number; with only one, the same link falls back to tab 0
  // in the test above.
  EXPECT_EQ(d.PlotTab, 2);
  kov::Tables.Reset();
  kov::Plots.Reset();
}

TEST(Hyperlinks, OutsideDocumentsAreSafe) {
  struct Case { const char* link; TLinkKind kind; const char* path; const char* why; } cases[] = {
      {"https://example.org/a", TLinkKind::Address, "https://example.org/a", "web address"},
      {"www.example.org", TLinkKind::Address, "http://www.example.org", "bare www"},
      {"mailto:a@b.c", TLinkKind::Address, "mailto:a@b.c", "mail"},
      {"FILE:notes.pdf", TLinkKind::LocalFile, "notes.pdf", "a document"},
      {"file:run.exe", TLinkKind::Refused, "", "a program is never run from a link"},
      {"file:setup.sh", TLinkKind::Refused, "", "nor a script"},
      {"file:", TLinkKind::Refused, "", "no name"},
      {"https://a b", TLinkKind::Refused, "", "a blank inside an address"},
      {"calc", TLinkKind::Refused, "", "a bare word is not handed on"},
      {"javascript:alert(1)", TLinkKind::Refused, "", "unknown schemes"},
  };
  for (const Case& c : cases) {
    const TLinkDecision d = DecideLink(c.link, {});
    EXPECT_EQ(d.Kind, c.kind) << c.why;
    EXPECT_EQ(d.Path, c.path) << c.why;
  }
}

// The address starts at 9 and its last letter is at 31, so position 15 lies inside it; the period
// at 32 ends the sentence. Position 42 is inside the program link, which starts with the backslash
// at 38.
TEST(Hyperlinks, LinkUnderTheCaret) {
  const std::string text = "x=1 {see https://example.org/doc. and \\\\KOV_SOLVE}";
  int first = 0, end = 0;
  EXPECT_EQ(LinkAt(text, 15, first, end), "https://example.org/doc") << "trailing period dropped";
  EXPECT_EQ(first, 9);
  EXPECT_EQ(LinkAt(text, 42, first, end), "\\\\KOV_SOLVE") << "the closing brace is not part";
  EXPECT_EQ(LinkAt(text, 1, first, end), "");
}

// A field is returned as plain visible text plus runs of kind, start and length. The markers _ and
// ^ are taken out of the text, and the run positions count in what remains.
TEST(ReportFields, VisibleTextAndRuns) {
  Settings.ListSeparator = ',';
  TReportVariable t1{"T_1", 300, "K", TDisplayFormat{1, 0}, 1};
  TReportFieldText f = ReportFieldText(rfNameValueUnits, t1);
  EXPECT_EQ(f.Text, "T1=300 [K]");
  ASSERT_EQ(f.Runs.size(), 1u);
  EXPECT_EQ(f.Runs[0], (TReportRun{TReportRunKind::Subscript, 1, 1})) << "the 1 is a subscript";

  TReportVariable xdot{"x_dot", 2, "", TDisplayFormat{1, 0}, 1};
  EXPECT_EQ(ReportFieldText(rfNameValue, xdot).Text, "x=2") << "_DOT dropped";
  EXPECT_EQ(ReportFieldText(rfName, xdot).Text, "x_dot") << "a name field shows the name as is";

  TReportVariable area{"A", 2, "m^2", TDisplayFormat{1, 1}, 1};
  f = ReportFieldText(rfUnits, area);
  EXPECT_EQ(f.Text, " [m2]");
  ASSERT_EQ(f.Runs.size(), 1u);
  EXPECT_EQ(f.Runs[0], (TReportRun{TReportRunKind::Superscript, 3, 1}));

  TReportVariable sub2{"h_a_b", 1, "", TDisplayFormat{1, 0}, 1};
  // The separator comes from Settings.ListSeparator, which is why it is set at the top of this
  // test.
  EXPECT_EQ(ReportFieldText(rfNameValue, sub2).Text, "ha,b=1") << "second _ becomes the separator";

  TReportVariable unused{"z", 5, "m", TDisplayFormat{1, 0}, 0};
  // The last field of 0 marks the variable as not in use, so its value of 5 is not shown.
  EXPECT_EQ(ReportFieldText(rfValue, unused).Text, "n/a");

  TReportVariable alpha{"alpha", 1, "", TDisplayFormat{1, 0}, 1};
  f = ReportFieldText(rfNameValue, alpha);
  EXPECT_EQ(f.Text, "a=1");
  ASSERT_FALSE(f.Runs.empty());
  EXPECT_EQ(f.Runs[0], (TReportRun{TReportRunKind::Symbol, 0, 1})) << "a Greek letter";

  // Sixty markers with nothing between them must not push the list of runs beyond its limit.
  TReportVariable many{"a", 1, std::string(60, '^'), TDisplayFormat{1, 0}, 1};
  EXPECT_LE(ResolveMarkers(MarkUpRuns(many.Units)).Runs.size(), size_t(MaxReportRuns));
}

// Runs end at any character that ends a word of an equation. Positions are
// counted by hand in the visible text, e.g. " [W/m2-K]": blank 0, "[" 1,
// "W" 2, "/" 3, "m" 4, so the raised 2 is at 5.
TEST(ReportFields, RunsEndAtEveryWordDelimiter) {
  Settings.ListSeparator = ',';
  Settings.DecimalSeparator = '.';
  using R = TReportRun;
  const TReportRunKind up = TReportRunKind::Superscript, down = TReportRunKind::Subscript;
  // A second ^ starts a new run, so m^2^3 gives two runs of one character. A second _ does not:
  // m_a_b gives one run of three, at 3 to 5, with the separator inside it.
  struct Case {
    const char* units;
    const char* text;
    std::vector<TReportRun> runs;
  } cases[] = {
      {"W/m^2-K", " [W/m2-K]", {R{up, 5, 1}}},
      {"m^2+s", " [m2+s]", {R{up, 3, 1}}},
      {"m^2^3", " [m23]", {R{up, 3, 1}, R{up, 4, 1}}},
      {"m^2{x}", " [m2{x}]", {R{up, 3, 1}}},
      {"m^2}", " [m2}]", {R{up, 3, 1}}},
      {"m^2\"", " [m2\"]", {R{up, 3, 1}}},
      {"m^2\xC0", " [m2\xC0]", {R{up, 3, 1}}},
      {"m^-2", " [m-2]", {}},  // the minus ends the run before it has a character
      {"m^23 s", " [m23 s]", {R{up, 3, 2}}},
      {"m_ab-c", " [mab-c]", {R{down, 3, 2}}},
      {"m_a_b", " [ma,b]", {R{down, 3, 3}}},  // the comma stands for "_": still lowered
  };
  for (const Case& c : cases) {
    const TReportFieldText f = ReportFieldText(rfUnits, TReportVariable{"A", 1, c.units, TDisplayFormat{1, 0}, 1});
    EXPECT_EQ(f.Text, c.text) << c.units;
    EXPECT_EQ(f.Runs, c.runs) << c.units;
  }
}

// A capital delta for a name that begins with Delta in any case, in the
// kinds that show the name marked up; a name field shows the name as is.
TEST(ReportFields, DeltaInAnyCase) {
  Settings.ListSeparator = ',';
  using R = TReportRun;
  // The five letters of Delta shrink to one D at position 0, shown in the symbol font. Later
  // positions count from there, so the T of Delta_T is the subscript at 1.
  const R delta{TReportRunKind::Symbol, 0, 1};
  struct Case {
    int kind;
    const char* name;
    const char* units;
    const char* text;
    std::vector<TReportRun> runs;
  } cases[] = {
      {rfNameValue, "DeltaT", "", "DT=5", {delta}},
      {rfNameValue, "DELTAT", "", "DT=5", {delta}},
      {rfNameValueUnits, "deltaT", "K", "DT=5 [K]", {delta}},
      {rfNameValue, "Delta_T", "", "DT=5", {delta, R{TReportRunKind::Subscript, 1, 1}}},
      {rfNameValue, "T", "", "T=5", {}},
      {rfName, "DeltaT", "", "DeltaT", {}},
  };
  for (const Case& c : cases) {
    const TReportFieldText f = ReportFieldText(c.kind, TReportVariable{c.name, 5, c.units, TDisplayFormat{1, 0}, 1});
    EXPECT_EQ(f.Text, c.text) << c.name;
    EXPECT_EQ(f.Runs, c.runs) << c.name;
  }
}

// A marker holds the kind in two digits and then the variable's index, each closed by an
// underscore. Parsing accepts text after the marker, but rejects a missing underscore, an empty
// index and kind 09.
TEST(ReportFields, MarkersAndChanges) {
  int kind = 0, var = 0;
  EXPECT_EQ(FieldStartMarker(3, 12), "##03_12_");
  EXPECT_TRUE(ParseFieldStart("##03_12_T=1##99", kind, var));
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(var, 12);
  for (const char* bad : {"##0x_1_", "##03_1", "##03__", "#03_1_", "##09_1_"})
    EXPECT_FALSE(ParseFieldStart(bad, kind, var)) << bad;

  EXPECT_FALSE(ValueDiffers(1, -9999)) << "no current value";
  // A purely relative test would allow only 1E-11 at this size and report rounding noise as a
  // change.
  EXPECT_FALSE(ValueDiffers(0.001L, 0.001L + 5E-9L)) << "small values: absolute 1E-8";
  EXPECT_TRUE(ValueDiffers(0.001L, 0.001L + 2E-8L));
  EXPECT_FALSE(ValueDiffers(1000, 1000 + 5E-6L)) << "large values: relative 1E-8 (1E-5 here)";
  EXPECT_TRUE(ValueDiffers(1000, 1000 + 2E-5L));

  TReportVariable v{"T", 300, "K", TDisplayFormat{1, 0}, 1};
  TValueFieldRec rec;
  rec.VarIndex = 1;
  // Only VarIndex has been set, so the record does not yet describe any displayed text.
  // RefreshFieldRec then stores the state that later comparisons are made against.
  EXPECT_TRUE(FieldChanged(rfValue, rec, v)) << "a new record is always re-formatted";
  RefreshFieldRec(rec, v);
  EXPECT_FALSE(FieldChanged(rfNameValueUnits, rec, v));
  v.Units = "C";
  EXPECT_FALSE(FieldChanged(rfValue, rec, v)) << "a value field ignores the units";
  EXPECT_TRUE(FieldChanged(rfValueUnits, rec, v));
  // Each change is undone before the next one, so that every check sees a single difference from
  // the stored record.
  v.Units = "K";
  v.Value = 301;
  EXPECT_FALSE(FieldChanged(rfName, rec, v));
  EXPECT_TRUE(FieldChanged(rfValue, rec, v));
  v.Value = 300;
  v.FirstUse = 2;
  EXPECT_TRUE(FieldChanged(rfUnits, rec, v)) << "the variable moved in the first-use list";

  EXPECT_EQ(FieldHoverText(TReportVariable{"T", 300, "K", TDisplayFormat{1, 0}, 1}), " T = 300 [K]");
  EXPECT_EQ(FieldHoverText(TReportVariable{"T", 300, "", TDisplayFormat{1, 0}, 0}), " T = n/a");
}

// The first three figures are the present tick count, the last refresh and the start, in
// milliseconds. More than 500 since the last refresh makes one due: 1200 - 1000 is too little,
// 1501 - 1000 is enough.
TEST(ProgressFigures, RefreshTimeAndSummary) {
  EXPECT_FALSE(ProgressRefreshDue(1200, 1000, 0, false)) << "within 500 ms";
  EXPECT_TRUE(ProgressRefreshDue(1200, 1000, 0, true)) << "forced";
  EXPECT_TRUE(ProgressRefreshDue(1501, 1000, 0, false));
  EXPECT_TRUE(ProgressRefreshDue(1001, 1000, 1000, false)) << "no refresh since the start";
  // The present count is smaller than the last one. For a 32-bit count the time passed across the
  // wrap is 294967306 ms, so the refresh must not be held back.
  EXPECT_TRUE(ProgressRefreshDue(10, 4000000000u, 0, false)) << "the tick count wrapped";

  EXPECT_EQ(ElapsedTimeText(1234), "1.2 sec");
  EXPECT_EQ(ElapsedTimeText(500), ".5 sec") << "no leading zero";
  EXPECT_EQ(ElapsedTimeText(65432, ','), "65,4 sec");
  EXPECT_EQ(ElapsedTimeText(0), ".0 sec");
  // Under a decimal comma a bare ",5" would read as a list separator before
  // a 5: the whole seconds are written, as in the Solution window's time.
  EXPECT_EQ(ElapsedTimeText(500, ','), "0,5 sec");
  EXPECT_EQ(ElapsedTimeText(0, ','), "0,0 sec");

  EXPECT_EQ(ProgressSummaryText(12, 3, false), "12 equations in 3 blocks");
  // The blank after "block" makes the singular as long as "blocks".
  EXPECT_EQ(ProgressSummaryText(1, 1, false), "1 equation in 1 block ");
  EXPECT_EQ(ProgressSummaryText(3, 0, true), "3 equations in 1 block ") << "solved before blocking";
  // With the flag set, one block is added to the number passed in: 0 becomes 1 and 1 becomes 2.
  EXPECT_EQ(ProgressSummaryText(3, 1, true), "3 equations in 2 blocks");
}

}  // namespace

#include "core/RunState.h"
#include "views/ArrayBlock.h"

namespace {

// The name check behind messages 422 and 423 leaves nothing behind: no
// error, and no help topic that would put a Help button on the next message.
TEST(ArrayBlock, NameCheckLeavesNoErrorBehind) {
  for (const char* name : {"2x", "B[1]", "x y", "-", "B"}) {
    // Cleared for every name, so that a leftover is reported for the name that caused it and does
    // not carry over to the next.
    kov::Run.ErrorCode = 0;
    kov::Run.PendingHelpContext = 0;
    ArrayNameMessage(name);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << name;
    EXPECT_EQ(kov::Run.PendingHelpContext, 0) << name;
  }
}

TEST(ArrayBlock, LinesPlacementAndPaste) {
  // The result is the number of the message to show, or 0 when the name can be used.
  EXPECT_EQ(ArrayNameMessage("-"), 422);
  EXPECT_EQ(ArrayNameMessage("B[1]"), 423);
  EXPECT_EQ(ArrayNameMessage("2x"), 423);
  EXPECT_EQ(ArrayNameMessage("B"), 0);

  // A single column gives one index, several columns give row and column. Cell text is trimmed, so
  // " 2 " is written as 2.
  const std::vector<std::string> one = ArrayBlockLines("B", {{"1"}, {" 2 "}}, ';', 80);
  EXPECT_EQ(one, (std::vector<std::string>{"{Array B}", "B[1]=1;  B[2]=2", "{Array B end}"}));
  const auto two = ArrayBlockLines("B", {{"1", ""}, {"3", "4"}}, ';', 80);
  EXPECT_EQ(two[1], "B[1,1]=1;  B[2,1]=3;  B[2,2]=4") << "an empty cell writes nothing";
  // Each assignment is already longer than 5 characters, so each gets a line of its own: three
  // lines plus the two marks.
  const auto narrow = ArrayBlockLines("B", {{"1"}, {"2"}, {"3"}}, ';', 5);
  EXPECT_EQ(narrow.size(), 5u) << "a new line once the line is too long";
  // Without any filled cell even the marks are left out, and this empty result is what makes
  // PlaceArrayBlock remove an old block.
  EXPECT_TRUE(ArrayBlockLines("B", {{" "}}, ';', 80).empty());

  // The opening mark is in lower case on purpose: the old block must be found without regard to
  // case, or a second one would be appended.
  const std::vector<std::string> eqs = {"x = 1", "{array b}", "B[1]=9", "{Array B end}", "y = 2"};
  EXPECT_EQ(PlaceArrayBlock(eqs, "B", one),
            (std::vector<std::string>{"x = 1", "{Array B}", "B[1]=1;  B[2]=2", "{Array B end}", "y = 2"}))
      << "replaced in place";
  EXPECT_EQ(PlaceArrayBlock(eqs, "B", {}), (std::vector<std::string>{"x = 1", "y = 2"}))
      << "no cells: the old block goes";
  EXPECT_EQ(PlaceArrayBlock({"x = 1"}, "B", one).size(), 4u) << "appended";

  TCellGrid grid(3, std::vector<std::string>(2));
  // The grid does not grow. Of the four rows and the three cells in the first one, only what fits
  // into 3 x 2 is stored, and the call still succeeds.
  EXPECT_TRUE(PasteArrayCells(grid, 0, 0, "1\t2\t99\r\n3\t4\r\n5\t6\r\n7\t8\r\n"));
  EXPECT_EQ(grid[0][1], "2");
  EXPECT_EQ(grid[1][0], "3");
  EXPECT_EQ(grid[2][1], "6") << "surplus cells and rows are skipped";
  // Both corners are inclusive, so 0,0 to 1,1 is four cells. No line break follows the last row.
  EXPECT_EQ(CopyArrayCells(grid, 0, 0, 1, 1), "1\t2\r\n3\t4");
  TCellGrid g2(2, std::vector<std::string>(2));
  // A word stops the paste at once, so a false result can leave the grid partly changed.
  EXPECT_FALSE(PasteArrayCells(g2, 0, 0, "1\tabc\t3"));
  EXPECT_EQ(g2[0][0], "1") << "cells before the word stay";
  EXPECT_EQ(g2[0][1], "");
  // Copy then paste at another cell reproduces the block.
  TCellGrid g3(3, std::vector<std::string>(3));
  EXPECT_TRUE(PasteArrayCells(g3, 1, 1, CopyArrayCells(grid, 0, 0, 1, 1)));
  // The block's second row and column land one further on, since the paste started at 1,1.
  EXPECT_EQ(g3[2][2], "4");
}

}  // namespace

#include "views/TabStopList.h"

namespace {

TEST(TabStopList, UnitsOrderAndPoints) {
  TTabStopList list;
  list.Load({36, 72}, false);
  // There are 72 points to the inch; ToggleUnits converts with 2.54, so 0.50 becomes 1.27.
  EXPECT_EQ(list.Items, (std::vector<std::string>{"0.50", "1.00"})) << "36 pt = 1/2 inch";
  list.ToggleUnits();
  EXPECT_EQ(list.Items, (std::vector<std::string>{"1.27", "2.54"}));
  list.ToggleUnits();
  EXPECT_EQ(list.Add("0.75"), TTabStopList::TAddResult::Added);
  EXPECT_EQ(list.Items, (std::vector<std::string>{"0.50", "0.75", "1.00"})) << "inserted in order";
  EXPECT_EQ(list.Add("0.50"), TTabStopList::TAddResult::AlreadyThere);
  EXPECT_EQ(list.Add("abc"), TTabStopList::TAddResult::NotANumber);
  EXPECT_EQ(list.Add("3"), TTabStopList::TAddResult::Added);
  // An added stop keeps the text as typed instead of being padded to 3.00.
  EXPECT_EQ(list.Items.back(), "3");
  // Points are computed from the item texts: 0.75 x 72 = 54 and 3 x 72 = 216.
  EXPECT_EQ(list.Points(), (std::vector<int>{36, 54, 72, 216}));
  list.Cm = true;
  // Items is set directly, without conversion, to plant an entry that is not a number. The next
  // Add removes it and reports the count through the optional pointer.
  list.Items = {"2.54", "x"};
  int dropped = 0;
  list.Add("5.08", &dropped);
  EXPECT_EQ(dropped, 1) << "an entry that is not a number is dropped";
  EXPECT_EQ(list.Points(), (std::vector<int>{72, 144}));
}

}  // namespace

#include "core/RoutineRecords.h"
#include "views/RoutineUnits.h"

namespace {

TEST(RoutineUnits, RowsAndStoredUnits) {
  TRoutineRec r;
  auto local = [](const char* name, const char* key, const char* units) {
    TLocalVarRec l;
    l.Name = name;
    l.Key = key;
    l.Units = units;
    // Every local starts with AutoUnits set, so a cleared flag later shows which locals were
    // written.
    l.AutoUnits = 1;
    return l;
  };
  r.Locals = {local("f", "F", ""), local("x", "X", "m"), local("A[1]", "A[1]", ""),
              local("A[2]", "A[2]", ""), local("AB", "AB", "s")};
  // A positive number is a 1-based place among the locals, so 2 is Locals[1], and an array names
  // its first element. A negative number refers to a main variable, and none are passed in this
  // test.
  const std::vector<TRoutineUnitsEntry> entries = {{"X", 2}, {"A[ ]", 3}, {"AB", 5}, {"Q", -7}};
  const auto rows = RoutineUnitsRows(entries, r, nullptr);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Name, "x");
  EXPECT_EQ(rows[0].Units, "m");
  EXPECT_EQ(rows[1].Name, "A[ ]") << "an array shows its entry's text";
  EXPECT_EQ(rows[3].Name, "") << "a main variable beyond the count shows empty";

  // The texts are matched to the entries by position. The kg has no main variable to go to, so it
  // does not count as a change either.
  EXPECT_FALSE(ApplyRoutineUnits(entries, {"m", "", "s", "kg"}, r, nullptr))
      << "nothing changed: the document stays saved";
  EXPECT_EQ(r.Locals[1].AutoUnits, 1) << "an unchanged local keeps its flags";
  EXPECT_TRUE(ApplyRoutineUnits(entries, {"m", "kPa", "s", "kg"}, r, nullptr));
  EXPECT_EQ(r.Locals[2].Units, "kPa");
  EXPECT_EQ(r.Locals[3].Units, "kPa") << "every element of the local array";
  EXPECT_EQ(r.Locals[3].AutoUnits, 0);
  // Array elements are found by the key's beginning including the bracket; comparing only with "A"
  // would have given AB the units kPa as well.
  EXPECT_EQ(r.Locals[4].Units, "s") << "AB does not begin with A[";
}

}  // namespace
