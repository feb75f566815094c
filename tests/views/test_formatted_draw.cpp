// Drawing of typeset equations and the drawing pass of the formatted-equations
// window, on a canvas that records what is drawn. Fonts are fixed-width: a
// character is half its pixel size wide and a line is its size + 3 pixels
// high, so every position below is worked out by hand.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "compiler/CompileState.h"
#include "core/DrawingCodes.h"
#include "core/EquationEditor.h"
#include "core/Records.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "views/FormattedDraw.h"
#include "views/FormattedPass.h"

namespace kov {
namespace {

class TFixedMetrics : public TFormatMetrics {
 public:
  int CharWidth(unsigned char, int size, int) const override { return size / 2; }
  int TextHeight(int size, int) const override { return size + 3; }
};

class TRecordingFormatCanvas : public TFormatCanvas {
 public:
  struct TText {
    int X, Y;
    std::string Text;
    int Size, Style;
    uint32_t Colour;
  };
  std::vector<TText> Texts;
  std::vector<std::array<int, 4>> Lines;
  std::vector<std::pair<TFormatBox, bool>> Arcs;
  std::vector<TFormatBox> Inverted;
  // Accents: what ("dot", "bar", "hat"), where and in which colour.
  struct TAccent {
    std::string Kind;
    int X, Y, Width;
    uint32_t Colour;
  };
  std::vector<TAccent> Accents;
  int Size = 0, Style = 0;
  uint32_t Colour = 0;

  void SetFont(int size, int style) override { Size = size; Style = style; }
  void SetTextColor(uint32_t rgb) override { Colour = rgb; }
  int DrawText(int x, int y, const std::string& text) override {
    Texts.push_back({x, y, text, Size, Style, Colour});
    return TextWidth(text);
  }
  int TextWidth(const std::string& text) override { return static_cast<int>(text.size()) * (Size / 2); }
  void Line(int x1, int y1, int x2, int y2) override { Lines.push_back({x1, y1, x2, y2}); }
  void HalfEllipse(const TFormatBox& box, bool leftHalf) override { Arcs.push_back({box, leftHalf}); }
  void Dot(int cx, int cy, int radius) override { Accents.push_back({"dot", cx, cy, radius, Colour}); }
  void OverBar(int x, int y, int width, int) override { Accents.push_back({"bar", x, y, width, Colour}); }
  void Hat(int x, int y, int width, int) override { Accents.push_back({"hat", x, y, width, Colour}); }
  void Invert(const TFormatBox& box) override { Inverted.push_back(box); }
};

std::string Joined(const std::vector<TRecordingFormatCanvas::TText>& texts) {
  std::string s;
  for (const auto& t : texts) s += t.Text;
  return s;
}

class FormattedDraw : public ::testing::Test {
 protected:
  TRecordingFormatCanvas Canvas;
  TFormatPainter P{Canvas};
  void SetUp() override {
    P.BaseSize = 12;
    P.LineHeight = 16;
    P.Subscripts = true;
  }
};

struct TTextCase {
  const char* Why;
  std::string Text;
  int Kind;
  bool SubSymbol, Sub2Symbol;
  std::vector<std::tuple<int, int, std::string, int, int>> Want;  // x, y, text, size, style
};

TEST_F(FormattedDraw, RecordTextsWithTheirControlCharacters) {
  // Size 12: a subscript is drawn at 9, 1 pixel right and 16 div 3 = 5 lower;
  // an exponent number draws a small x (size 10, 3 right and 1 down), "10"
  // and the exponent at 9, raised by 12 div 2 - 3 = 3.
  const std::vector<TTextCase> cases{
      {"a subscript", "x_1", bkText, false, false, {{0, 0, "x", 12, 0}, {7, 5, "1", 9, 0}}},
      {"a Greek subscript in the Symbol font", "x_a", bkText, true, false,
       {{0, 0, "x", 12, 0}, {7, 5, "a", 9, 5}}},
      {"two subscripts with the list separator between", "x_1_2", bkText, false, false,
       {{0, 0, "x", 12, 0}, {7, 5, "1", 9, 0}, {11, 5, ",", 9, 0}, {15, 5, "2", 9, 0}}},
      {"a number in exponent notation", "1.5E-3", bkExponentNumber, false, false,
       {{0, 0, "1.5", 12, 0}, {21, 1, "x", 10, 0},
        {29, 0, "10", 12, 0}, {43, -3, "-", 9, 0}, {47, -3, "3", 9, 0}}},
      {"an operator ends a subscript", "a_i+1", bkText, false, false,
       {{0, 0, "a", 12, 0}, {7, 5, "i", 9, 0}, {11, 0, "+", 12, 0}, {17, 0, "1", 12, 0}}},
  };
  for (const TTextCase& c : cases) {
    Canvas.Texts.clear();
    P.MoveTo(0, 0);
    P.DrawUnderScoreString(c.Text, 12, false, c.Kind, fsPlain, c.SubSymbol, c.Sub2Symbol);
    ASSERT_EQ(Canvas.Texts.size(), c.Want.size()) << c.Why << ": " << Joined(Canvas.Texts);
    for (size_t k = 0; k < c.Want.size(); ++k) {
      const auto& [x, y, text, size, style] = c.Want[k];
      const auto& got = Canvas.Texts[k];
      EXPECT_EQ(got.X, x) << c.Why << " #" << k;
      EXPECT_EQ(got.Y, y) << c.Why << " #" << k;
      EXPECT_EQ(got.Text, text) << c.Why << " #" << k;
      EXPECT_EQ(got.Size, size) << c.Why << " #" << k;
      EXPECT_EQ(got.Style, style) << c.Why << " #" << k;
    }
  }
}

TEST_F(FormattedDraw, PreferenceOffDrawsEveryCharacterLiterally) {
  P.Subscripts = false;
  P.MoveTo(0, 0);
  P.DrawUnderScoreString("x_1", 12, false, bkText, fsPlain, false, false);
  ASSERT_EQ(Canvas.Texts.size(), 3u);
  EXPECT_EQ(Canvas.Texts[1].Text, "_");
  EXPECT_EQ(Canvas.Texts[2].X, 12);
  EXPECT_EQ(Canvas.Texts[2].Y, 0);
  EXPECT_EQ(Canvas.Texts[2].Size, 12);
}

TEST_F(FormattedDraw, UnitsAreBlueAndTheColourReturnsToBlack) {
  P.MoveTo(0, 0);
  P.DrawUnderScoreString("2\x18[m]\x19", 12, false, bkUnits, fsPlain, false, false);
  ASSERT_EQ(Joined(Canvas.Texts), "2[m]");
  EXPECT_EQ(Canvas.Texts[0].Colour, FormatBlack);
  for (size_t k = 1; k < Canvas.Texts.size(); ++k) EXPECT_EQ(Canvas.Texts[k].Colour, FormatBlue);
  EXPECT_EQ(Canvas.Colour, FormatBlack);
}

TEST_F(FormattedDraw, FontSizesAreHeldToTheWindowRange) {
  P.TextSizeStyle(4, fsPlain);
  EXPECT_EQ(Canvas.Size, 6);
  P.TextSizeStyle(40, fsBold);
  EXPECT_EQ(Canvas.Size, 28);
  EXPECT_EQ(Canvas.Style, fsBold);
}

// A string constant is one run of text at its size: its "_", "\\", "|" and
// "-" are characters, not a subscript, an accent, a superscript or a dash.
TEST_F(FormattedDraw, StringConstantsAreDrawnAsWritten) {
  TFormatRec r;
  r.Kind = bkString;
  r.Size = 12;
  r.Text = "'under a_b \\relax \\_ |x -y'";
  r.Box = {0, 0, 200, 16};
  int depth = 0;
  P.DrawFormattedEqn({r}, 0, 0, depth);
  ASSERT_EQ(Canvas.Texts.size(), 1u);
  EXPECT_EQ(Canvas.Texts[0].Text, r.Text);
  EXPECT_EQ(Canvas.Texts[0].Size, 12);
}

TEST_F(FormattedDraw, NestedTallParenthesesAlternateBracketsAndArcs) {
  auto rec = [](int kind, TFormatBox box) {
    TFormatRec r;
    r.Kind = kind;
    r.Size = box.Bottom - box.Top;
    r.Height = r.Size;
    r.Box = box;
    r.Width = box.Right - box.Left;
    return r;
  };
  const TFormatList list{rec(bkLeftArc, {0, 0, 10, 40}), rec(bkLeftArc, {10, 5, 18, 35}),
                         rec(bkRightArc, {30, 5, 38, 35}), rec(bkRightArc, {38, 0, 48, 40})};
  int depth = 0;
  P.DrawFormattedEqn(list, 0, 0, depth);
  EXPECT_EQ(depth, 0);
  // The outer pair as square brackets: the pen 4 right and 16 - 5 = 11 up,
  // lines on the base line 12 below the pen, 40 long.
  const std::vector<std::array<int, 4>> lines{{4, 1, 1, 1},    {1, 1, 1, 41},   {1, 41, 4, 41},
                                               {39, 1, 42, 1}, {42, 1, 42, 41}, {42, 41, 39, 41}};
  EXPECT_EQ(Canvas.Lines, lines);
  // The inner pair as arcs: the left one moved 2 right, the right one 1 left.
  ASSERT_EQ(Canvas.Arcs.size(), 2u);
  EXPECT_EQ(Canvas.Arcs[0].first, (TFormatBox{12, 5, 20, 35}));
  EXPECT_TRUE(Canvas.Arcs[0].second);
  EXPECT_EQ(Canvas.Arcs[1].first, (TFormatBox{29, 5, 37, 35}));
  EXPECT_FALSE(Canvas.Arcs[1].second);
}

TEST_F(FormattedDraw, FigureRecordsAndTheDrawnBox) {
  TFormatRec bar;
  bar.Kind = bkFractionBar;
  bar.Width = 30;
  bar.Box = {0, 20, 30, 21};
  TFormatRec sum;
  sum.Kind = bkSumSign;
  sum.Size = 24;
  sum.Box = {40, 0, 52, 28};
  const TFormatList list{bar, sum};
  int depth = 0;
  const TFormatBox drawn = P.DrawFormattedEqn(list, 100, 50, depth);
  // The bar: 3 up from its top, on the base line 12 below: y = 50 + 17 + 12.
  ASSERT_EQ(Canvas.Lines.size(), 1u);
  EXPECT_EQ(Canvas.Lines[0], (std::array<int, 4>{100, 79, 130, 79}));
  // The sum sign: "S" of the Symbol face at the record's own size.
  ASSERT_EQ(Canvas.Texts.size(), 1u);
  EXPECT_EQ(Canvas.Texts[0].Text, "S");
  EXPECT_EQ(Canvas.Texts[0].Style, fsSymbol);
  EXPECT_EQ(Canvas.Texts[0].Size, 24);
  // The box: the first record's grown by 3 and 1, out to the rightmost record.
  EXPECT_EQ(drawn, (TFormatBox{-3, 19, 52, 22}));
}

// ---- The drawing pass over a compiled document -------------------------------------

class FormattedPassTest : public ::testing::Test {
 protected:
  TFixedMetrics Metrics;
  TRecordingFormatCanvas Canvas;
  TFormattedView View;

  TFormattedPass Run(TFormatPassOptions opt = {}) {
    TFormattedPass pass(Metrics, Canvas, View, std::move(opt));
    pass.Run();
    return pass;
  }
  std::string ItemTexts() {
    std::string s;
    for (const TFormatItemRec& i : View.Items)
      s += i.Equation ? i.Equation->Text + "|" : "#" + std::to_string(i.Routine) + "/" +
                                                  std::to_string(i.Problem) + "|";
    return s;
  }
};

TEST_F(FormattedPassTest, RoutinesComeFirstFramedByTheirHeaderAndEndLines) {
  const TBatchResult run = kovtest::SolveFresh(
      "FUNCTION Twice(a)\n Twice := a*2\nEND\ny = Twice(3)\nz = y + 1\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  const TFormattedPass pass = Run();
  ASSERT_EQ(pass.ErrorCode, 0);
  ASSERT_EQ(View.Items.size(), 5u) << ItemTexts();
  // Header, body and end of the Function, then the main program in order.
  EXPECT_EQ(View.Items[0].Routine, 1);
  EXPECT_EQ(View.Items[0].Equation, nullptr);
  EXPECT_EQ(View.Items[1].Routine, 1);
  ASSERT_NE(View.Items[1].Equation, nullptr);
  EXPECT_EQ(View.Items[2].Routine, -1);
  EXPECT_NE(View.Items[3].Equation, nullptr);
  EXPECT_NE(View.Items[4].Equation, nullptr);
  // Each item lies below the one before it.
  for (size_t k = 1; k < View.Items.size(); ++k)
    EXPECT_GT(View.Items[k].Box.Top, View.Items[k - 1].Box.Top) << k;
  // The header reads "Function", the bold name and the argument.
  std::string header;
  bool boldName = false;
  for (const auto& t : Canvas.Texts) {
    if (t.Y != View.Items[0].Box.Top + 4) continue;
    header += t.Text;
    boldName = boldName || (t.Text == "Twice" && t.Style == fsBold);
  }
  EXPECT_EQ(header, "FunctionTwice (a)");
  EXPECT_TRUE(boldName);
  // The body statement assigns with ":=" and is indented beyond the left edge.
  bool assign = false;
  for (const auto& t : Canvas.Texts) assign = assign || t.Text.find(":=") != std::string::npos;
  EXPECT_TRUE(assign);
  EXPECT_GT(View.Items[1].Box.Left, View.Items[3].Box.Left);
}

// A header's arguments read as they are written: an array range once with
// its range as the subscript, not as the first element it stands for, and
// the arguments after it in their places.
TEST_F(FormattedPassTest, HeaderArgumentsAreShownAsWritten) {
  struct TCase {
    const char* text;
    const char* header;  // the header line's texts run together
    const char* why;
  } cases[] = {
      {"FUNCTION f(A[1..3])\n f := A[1]+A[2]+A[3]\nEND\nC[1..3] = [1,2,3]\nq = f(C[1..3])\n",
       "Functionf (A1..3)", "a whole array"},
      {"PROCEDURE p(x, B[1..2] : y, z[1..2])\n y := x+B[1]+B[2]\n z[1] := 1\n z[2] := 2\nEND\n"
       "D[1..2] = [1,2]\nCALL p(3, D[1..2] : w, v[1..2])\n",
       "Procedurep (x, B1..2 : y, z1..2)", "ranges among plain inputs and outputs"},
      {"FUNCTION g(u, v)\n g := u*v\nEND\nr = g(2, 3)\n", "Functiong (u, v)", "plain arguments"},
      {"FUNCTION h(u)\n $COMMON k, m\n h := u*k*m\nEND\nk = 2\nm = 3\nr = h(3)\n",
       "Functionh (u)$Common k, m", "a $COMMON line under the header"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    View = TFormattedView();
    Canvas = TRecordingFormatCanvas();
    const TBatchResult run = kovtest::SolveFresh(c.text, true);
    ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
    const TFormattedPass pass = Run();
    ASSERT_EQ(pass.ErrorCode, 0);
    ASSERT_FALSE(View.Items.empty());
    const TFormatBox box = View.Items[0].Box;
    std::string header;
    for (const auto& t : Canvas.Texts)
      if (t.Y >= box.Top && t.Y <= box.Bottom) header += t.Text;
    EXPECT_EQ(header, c.header);
  }
}

TEST_F(FormattedPassTest, ClicksSelectAndTheHighlightFollowsDraggedItems) {
  const TBatchResult run = kovtest::SolveFresh("x = 1\ny = x + 2\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  Run();
  ASSERT_EQ(View.Items.size(), 2u);
  const TFormatBox second = View.Items[1].Box;
  const int hit = View.ItemAt((second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2);
  ASSERT_EQ(hit, 1);
  EXPECT_EQ(View.ItemAt(second.Right + 50, second.Bottom + 50), -1);
  EXPECT_FALSE(View.IsSelected(true));
  TFormatObjectState& s = View.State(TFormattedView::KeyOf(View.Items[1]));
  s.Selected = true;
  s.DX = 40;
  s.DY = 7;
  EXPECT_TRUE(View.IsSelected(true));
  Canvas = {};
  Run();
  // The highlight is where the item is shown: its box moved by the drag.
  ASSERT_EQ(Canvas.Inverted.size(), 1u);
  EXPECT_EQ(Canvas.Inverted[0], (TFormatBox{second.Left + 40, second.Top + 7, second.Right + 40,
                                             second.Bottom + 7}));
  // Hit tests follow the moved item; the place it left is empty.
  EXPECT_EQ(View.ItemAt(second.Left + 41, second.Top + 8), 1);
  EXPECT_EQ(View.ItemAt(second.Left + 1, second.Top + 1), -1);
  // A picture copy draws only the selection and no highlight.
  Canvas = {};
  TFormatPassOptions copy;
  copy.CopyingPicture = true;
  Run(copy);
  EXPECT_TRUE(Canvas.Inverted.empty());
  EXPECT_EQ(View.Items.size(), 1u);
}

TEST_F(FormattedPassTest, StatementsOfOneSourceLineStandSideBySide) {
  const TBatchResult run = kovtest::SolveFresh("a = 1; b = 2\nc = 3\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  Run();
  ASSERT_EQ(View.Items.size(), 3u) << ItemTexts();
  const TFormatBox a = View.Items[0].Box, b = View.Items[1].Box, c = View.Items[2].Box;
  // b on a's line: same top, starting 10 + 10 units right of a's right edge.
  EXPECT_EQ(b.Top, a.Top);
  EXPECT_EQ(b.Left + 3, 10 + a.Right + 10);
  // c on the next line, below both.
  EXPECT_GT(c.Top, a.Bottom - 1);
  EXPECT_EQ(c.Left, a.Left);
}

TEST_F(FormattedPassTest, PrintedLongEquationsBreakBeforeAnOperator) {
  std::string sum = "y = a1";
  std::string values;
  for (int i = 2; i <= 14; ++i) sum += " + a" + std::to_string(i);
  for (int i = 1; i <= 14; ++i) values += "a" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  const TBatchResult run = kovtest::SolveFresh(sum + "\n" + values, true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  TFormatPassOptions opt;
  opt.Printing = true;
  opt.PageWidth = 200;
  opt.LeftMargin = 12;
  opt.RightMargin = 10;
  opt.StartY = 0;
  Run(opt);
  // Limit: 200 - 12 - 10 div 2 = 183; no drawn text of "y = ..." passes it.
  int lines = 0, lastY = -1;
  bool continuationIndented = false;
  for (const auto& t : Canvas.Texts) {
    if (t.Text.find("a") == std::string::npos && t.Text.find("+") == std::string::npos) continue;
    EXPECT_LE(t.X + static_cast<int>(t.Text.size()) * (t.Size / 2), 183) << t.Text;
    if (t.Y > lastY + 5) {
      ++lines;
      if (lines == 2) continuationIndented = t.X == 12 * 4 / 3 || t.Text.find("+") != std::string::npos;
    }
    lastY = std::max(lastY, t.Y);
  }
  EXPECT_GE(lines, 2);
  EXPECT_TRUE(continuationIndented);
}

// A printed header line whose arguments reach past the page goes on under
// the name, on as many lines as it needs, for a Procedure as for a Module or
// Subprogram; its item covers every line, and what follows starts below it.
TEST_F(FormattedPassTest, PrintedLongHeadersContinueUnderTheirName) {
  std::string args, sum, calls;
  for (int i = 1; i <= 12; ++i) {
    args += (i > 1 ? ", " : "") + std::string("in") + std::to_string(i);
    sum += (i > 1 ? "+" : "") + std::string("in") + std::to_string(i);
    calls += (i > 1 ? ", " : "") + std::to_string(i);
  }
  const struct {
    const char* why;
    std::string text;
    int problem;  // the header item's Problem (0 for a routine)
    const char* keyword;
  } cases[] = {
      {"a Procedure", "PROCEDURE pr(" + args + " : o1)\n o1 := " + sum + "\nEND\nCALL pr(" + calls + " : w)\n", 0,
       "Procedure"},
      {"a Module", "MODULE md(" + args + " : o1)\n o1 = " + sum + "\nEND\nCALL md(" + calls + " : w)\n", 1,
       "MODULE"},
      {"a Subprogram", "SUBPROGRAM sp(" + args + " : o1)\n o1 = " + sum + "\nEND\nCALL sp(" + calls + " : w)\n", 1,
       "SUBPROGRAM"},
  };
  int continuationX = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    View = TFormattedView();
    Canvas = TRecordingFormatCanvas();
    const TBatchResult run = kovtest::SolveFresh(c.text, true);
    ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
    TFormatPassOptions opt;
    opt.Printing = true;
    opt.PageWidth = 300;
    opt.LeftMargin = 12;
    opt.RightMargin = 10;
    opt.StartY = 0;
    const TFormattedPass pass = Run(opt);
    ASSERT_EQ(pass.ErrorCode, 0);
    const TFormatItemRec* header = nullptr;
    const TFormatItemRec* next = nullptr;
    for (const TFormatItemRec& i : View.Items) {
      if (header && !next) next = &i;
      if (!header && !i.Equation && (c.problem ? i.Problem > 0 : i.Routine > 0)) header = &i;
    }
    ASSERT_TRUE(header && next) << ItemTexts();
    // The header's texts: from its keyword to its closing bracket.
    std::vector<TRecordingFormatCanvas::TText> line;
    bool in = false;
    for (const auto& t : Canvas.Texts) {
      in = in || t.Text == c.keyword;
      if (!in) continue;
      line.push_back(t);
      if (t.Text == ")") break;
    }
    ASSERT_FALSE(line.empty()) << Joined(Canvas.Texts);
    std::vector<int> rows;
    for (const auto& t : line) {
      // An argument starts only while the pen is within the page width less
      // two right margins (280).
      if (t.Text.rfind("in", 0) == 0) EXPECT_LE(t.X, 280) << t.Text;
      if (rows.empty() || t.Y > rows.back()) rows.push_back(t.Y);
    }
    ASSERT_GE(rows.size(), 2u) << "the arguments go on on a second line: " << Joined(line);
    // Every continuation starts under the name, where the width of
    // "Procedure   " (12 characters of 6 pixels and the record's own
    // margin) puts it, whatever the keyword.
    for (size_t r = 1; r < rows.size(); ++r)
      for (const auto& t : line)
        if (t.Y == rows[r]) {
          EXPECT_GE(t.X, 12 + 72) << t.Text;
          EXPECT_LE(t.X, 12 + 72 + 6) << t.Text;
          if (continuationX < 0) continuationX = t.X;
          EXPECT_EQ(t.X, continuationX) << t.Text;
          break;
        }
    const int textBottom = rows.back() + line.back().Size + 3;
    EXPECT_GE(header->Box.Bottom, textBottom - 4) << "the item covers every line of the header";
    EXPECT_GE(next->Box.Top, textBottom) << "the body starts below the header's last line";
  }
}

// A printed statement broken over many lines moves the drawing position
// past its last piece: the statement after it starts below it.
TEST_F(FormattedPassTest, PrintedBrokenStatementsTakeTheRoomOfAllTheirPieces) {
  std::string sum = "y = 1";
  for (int i = 2; i <= 60; ++i) sum += " + " + std::to_string(i);
  const TBatchResult run = kovtest::SolveFresh(sum + " \"the sum\"\nz = y\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  TFormatPassOptions opt;
  opt.Printing = true;
  opt.PageWidth = 200;
  opt.LeftMargin = 12;
  opt.RightMargin = 10;
  opt.StartY = 0;
  Run(opt);
  ASSERT_EQ(View.Items.size(), 2u) << ItemTexts();
  // The pieces of y are drawn before the "z" of the next statement; the
  // next statement's top lies below the bottom of the last piece's text
  // (size + 3 pixels high).
  const uint32_t commentColour = ColorOfIndexRGB(Settings.Preferences.CommentColour2);
  int pieces = 0, lastY = -100, lastPieceBottom = -1, lastPieceRight = -1;
  std::vector<TFormatBox> comment;
  for (const auto& t : Canvas.Texts) {
    const TFormatBox box{t.X, t.Y, t.X + static_cast<int>(t.Text.size()) * (t.Size / 2), t.Y + t.Size + 3};
    if (t.Colour == commentColour) {
      comment.push_back(box);
      continue;
    }
    if (t.Text.find('z') != std::string::npos) break;
    if (t.Y > lastY + 5) {
      ++pieces;
      lastPieceRight = -1;
    }
    lastY = std::max(lastY, t.Y);
    lastPieceBottom = std::max(lastPieceBottom, box.Bottom);
    lastPieceRight = std::max(lastPieceRight, box.Right);
  }
  EXPECT_GE(pieces, 10);
  EXPECT_GE(View.Items[1].Box.Top, lastPieceBottom) << pieces << " pieces";
  // The comment after the statement is on the page (200 - 10), beside its
  // last piece or below it, and above the next statement.
  ASSERT_FALSE(comment.empty()) << Joined(Canvas.Texts);
  for (const TFormatBox& b : comment) {
    EXPECT_LE(b.Right, 190);
    EXPECT_TRUE(b.Top >= lastPieceBottom || (b.Left > lastPieceRight && b.Top >= lastY))
        << b.Left << "," << b.Top << " last piece " << lastY << ".." << lastPieceBottom << " right "
        << lastPieceRight;
    EXPECT_LE(b.Bottom, View.Items[1].Box.Top);
  }
}

TEST_F(FormattedPassTest, SkippedConditionalStatementsCloseThePass) {
  const TBatchResult run =
      kovtest::SolveFresh("$IF MINMAX\nq = 7\n$ENDIF\nx = 1\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  if (Compilation.SkippedIfEquations.empty()) GTEST_SKIP() << "no skipped statements kept";
  Run();
  bool title = false, grey = false;
  for (const auto& t : Canvas.Texts) {
    title = title || (t.Text == "Uncompiled equations within $IF conditional statements" &&
                      t.Style == fsUnderline);
    grey = grey || (t.Text.find("q") != std::string::npos && t.Colour == 0xC0C0C0);
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(grey);
}

TEST_F(FormattedPassTest, CommentsShowTheirSubscriptsAndUnitExponents) {
  const TBatchResult run = kovtest::SolveFresh("\"area A[c] in [m2]\"\nx = 1\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  Run();
  const TRecordingFormatCanvas::TText* a = nullptr;
  const TRecordingFormatCanvas::TText* c = nullptr;
  const TRecordingFormatCanvas::TText* two = nullptr;
  for (const auto& t : Canvas.Texts) {
    if (t.Text == "A") a = &t;
    if (t.Text == "c") c = &t;
    if (t.Text == "2") two = &t;
  }
  ASSERT_TRUE(a && c && two) << Joined(Canvas.Texts);
  EXPECT_LT(c->Size, a->Size);
  EXPECT_GT(c->Y, a->Y);    // the subscript is lowered
  EXPECT_LT(two->Y, a->Y);  // the exponent of the units is raised
  EXPECT_NE(Joined(Canvas.Texts).find("[m2]"), std::string::npos);
}

// "_dot", "_ddot", "_bar" and "_hat" after a word of a comment put their
// accent over the word in the comment's colour; the accent word itself is not
// written. Dots lie over the word's middle, one radius (1 pixel at 96 pixels
// per inch) and two radii either side of it for the double dot.
TEST_F(FormattedPassTest, CommentAccentsStandOverTheirWord) {
  struct Case {
    const char* Comment;
    const char* Word;    // the word the accent stands over
    const char* Kind;
    std::vector<int> Dots;  // dots: their centres from the word's middle
    const char* Shown;   // all the comment's drawn text
  } cases[] = {
      {"v_dot is speed", "v", "dot", {0}, "v is speed"},
      {"a_ddot here", "a", "dot", {-2, 2}, "a here"},
      {"mean T_bar", "T", "bar", {0}, "mean T"},
      {"guess x_hat", "x", "hat", {0}, "guess x"},
      {"rate mdot+Qin_dot", "Qin", "dot", {0}, "rate mdot+Qin"},
  };
  for (const Case& c : cases) {
    const TBatchResult run = kovtest::SolveFresh(std::string("\"") + c.Comment + "\"\nx = 1\n", true);
    ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
    Canvas = {};
    View = {};
    Run();
    // The comment comes first; its font is the smaller one of comments.
    ASSERT_FALSE(Canvas.Texts.empty());
    const int size = Canvas.Texts.front().Size, charWidth = size / 2;
    std::string shown;
    const TRecordingFormatCanvas::TText* word = nullptr;
    for (const auto& t : Canvas.Texts) {
      if (t.Size != size || t.Colour != Canvas.Texts.front().Colour) continue;
      shown += t.Text;
      const size_t at = t.Text.find(c.Word);
      if (!word && at != std::string::npos && t.Text.find(c.Word, at + 1) == std::string::npos) word = &t;
    }
    EXPECT_EQ(shown, c.Shown) << c.Comment;
    ASSERT_NE(word, nullptr) << c.Comment << ": " << shown;
    const int left = word->X + static_cast<int>(word->Text.rfind(c.Word)) * charWidth;
    const int wordWidth = charWidth * static_cast<int>(std::string(c.Word).size());
    ASSERT_EQ(Canvas.Accents.size(), c.Dots.size()) << c.Comment;
    for (size_t k = 0; k < c.Dots.size(); ++k) {
      const auto& a = Canvas.Accents[k];
      EXPECT_EQ(a.Kind, c.Kind) << c.Comment;
      EXPECT_EQ(a.X, a.Kind == "dot" ? left + wordWidth / 2 + c.Dots[k] : left) << c.Comment;
      // On the top of the comment's line (a bar one pixel lower over a small letter).
      EXPECT_GE(a.Y, word->Y - 1) << c.Comment;
      EXPECT_LE(a.Y, word->Y + 1) << c.Comment;
      EXPECT_EQ(a.Colour, word->Colour) << c.Comment;
      if (a.Kind != "dot") EXPECT_GE(a.Width, wordWidth) << c.Comment;
    }
  }
}

// A comment written after a statement on its line is drawn beside the
// statement, level with its middle: also after a statement taller than a
// line (a power, a fraction) and after the last statement of the text.
TEST_F(FormattedPassTest, TrailingCommentsStayOnTheirStatementsLine) {
  const TBatchResult run = kovtest::SolveFresh(
      "x = 3\ny = x^2 \"power\"\nz = x/2 \"fraction\"\nw = z \"plain\"\nv = (x^2)/(1+x) \"last\"\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  Run();
  ASSERT_EQ(View.Items.size(), 5u) << ItemTexts();
  const char* comments[] = {"power", "fraction", "plain", "last"};
  for (int k = 0; k < 4; ++k) {
    const TFormatBox box = View.Items[static_cast<size_t>(k + 1)].Box;
    const TRecordingFormatCanvas::TText* t = nullptr;
    for (const auto& d : Canvas.Texts)
      if (d.Text.find(comments[k]) != std::string::npos) t = &d;
    ASSERT_NE(t, nullptr) << comments[k] << ": " << Joined(Canvas.Texts);
    // Right of the statement, its text between the statement's top and bottom.
    EXPECT_GT(t->X, box.Right) << comments[k];
    EXPECT_GE(t->Y, box.Top) << comments[k];
    EXPECT_LE(t->Y + t->Size + 3, box.Bottom + 1) << comments[k] << " " << box.Top << ".." << box.Bottom;
    // The next statement stays below it.
    if (k < 3) EXPECT_GT(View.Items[static_cast<size_t>(k + 2)].Box.Top, t->Y + t->Size) << comments[k];
  }
}

// A comment is written at the size of the equations, on the screen and on
// paper alike; beside a statement of one text line it shares that line's
// base line (same size, same top).
TEST_F(FormattedPassTest, CommentsAreWrittenAtTheSizeAndOnTheBaseLineOfTheirStatement) {
  const TBatchResult run = kovtest::SolveFresh("x = 3\nw = x \"plain\"\n\"own line\"\nq = w\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  for (const bool printing : {false, true}) {
    SCOPED_TRACE(printing ? "printed" : "screen");
    Canvas.Texts.clear();
    TFormatPassOptions opt;
    if (printing) {
      opt.Printing = true;
      opt.PageWidth = 400;
      opt.LeftMargin = 12;
      opt.RightMargin = 10;
      opt.StartY = 0;
    }
    Run(opt);
    const TRecordingFormatCanvas::TText *w = nullptr, *plain = nullptr, *own = nullptr;
    for (const auto& d : Canvas.Texts) {
      if (d.Text == "w" && !w) w = &d;
      if (d.Text.find("plain") != std::string::npos) plain = &d;
      if (d.Text.find("own") != std::string::npos) own = &d;
    }
    ASSERT_TRUE(w && plain && own) << Joined(Canvas.Texts);
    EXPECT_EQ(plain->Size, w->Size);
    EXPECT_EQ(own->Size, w->Size);
    EXPECT_EQ(plain->Y, w->Y);
  }
}

// Statements that share a source line share its base line, on paper as on
// the screen, also three of them.
TEST_F(FormattedPassTest, StatementsOfOneSourceLineShareTheBaseLineOnPaper) {
  const TBatchResult run = kovtest::SolveFresh("a = 1; b = 2; c = 3\nd = 4\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  for (const bool printing : {false, true}) {
    SCOPED_TRACE(printing ? "printed" : "screen");
    Canvas.Texts.clear();
    TFormatPassOptions opt;
    if (printing) {
      opt.Printing = true;
      opt.PageWidth = 400;
      opt.LeftMargin = 12;
      opt.RightMargin = 10;
      opt.StartY = 0;
    }
    Run(opt);
    std::map<std::string, int> top;
    for (const auto& d : Canvas.Texts)
      if (d.Text.size() == 1 && d.Text[0] >= 'a' && d.Text[0] <= 'd' && !top.count(d.Text)) top[d.Text] = d.Y;
    ASSERT_EQ(top.size(), 4u) << Joined(Canvas.Texts);
    EXPECT_EQ(top["b"], top["a"]);
    EXPECT_EQ(top["c"], top["a"]);
    EXPECT_GT(top["d"], top["a"]);
  }
}

// A superscript of a comment ends at a blank or an operator, except inside
// round brackets opened in it: the whole bracket of x^(a+b) is raised, also
// when blanks stand inside it, while brackets around the power do not keep
// the operator after its exponent raised.
TEST_F(FormattedPassTest, CommentPowersRaiseTheirWholeBracket) {
  struct Case {
    const char* Comment;
    const char* Base;                  // the text the power stands on
    std::vector<std::string> Raised;   // the texts drawn raised, in order
    std::vector<std::string> OnLine;   // texts drawn on the line after them
  } cases[] = {
      {"Powers: x^(a+b)", "x", {"(a+b)"}, {}},
      {"Powers: x^(a + b) end", "x", {"(a ", "+ ", "b)"}, {" ", "end"}},
      {"sum (y^2+1)", "(y", {"2"}, {"+1)"}},
      {"nested x^((a+b)*c)/2", "x", {"((a+b)*c)"}, {"/2"}},
  };
  for (const Case& c : cases) {
    const TBatchResult run = kovtest::SolveFresh(std::string("\"") + c.Comment + "\"\nx = 1\n", true);
    ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
    Canvas = {};
    View = {};
    Run();
    const TRecordingFormatCanvas::TText* base = nullptr;
    size_t at = 0;
    for (; at < Canvas.Texts.size(); ++at)
      if (Canvas.Texts[at].Text == c.Base) {
        base = &Canvas.Texts[at];
        break;
      }
    ASSERT_NE(base, nullptr) << c.Comment << ": " << Joined(Canvas.Texts);
    std::vector<std::string> raised, onLine;
    for (size_t k = at + 1; k < Canvas.Texts.size(); ++k) {
      const auto& t = Canvas.Texts[k];
      if (t.Y > base->Y) break;  // the statement after the comment, on the next line
      if (t.Y < base->Y) {
        EXPECT_LT(t.Size, base->Size) << c.Comment << " " << t.Text;
        EXPECT_TRUE(onLine.empty()) << c.Comment << ": raised again after the line: " << t.Text;
        raised.push_back(t.Text);
      } else {
        EXPECT_EQ(t.Y, base->Y) << c.Comment << " " << t.Text;
        EXPECT_EQ(t.Size, base->Size) << c.Comment << " " << t.Text;
        onLine.push_back(t.Text);
      }
    }
    EXPECT_EQ(raised, c.Raised) << c.Comment << ": " << Joined(Canvas.Texts);
    EXPECT_EQ(onLine, c.OnLine) << c.Comment << ": " << Joined(Canvas.Texts);
  }
}

// A line break written in a comment starts the next line at the left edge,
// also for a comment beside its statement; a line too long for the window
// goes on under the comment's start.
TEST_F(FormattedPassTest, ALineBreakInACommentStartsAtTheLeftEdge) {
  const TBatchResult run = kovtest::SolveFresh("x = 1 \"first\nsecond\"\ny = 2\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  TFormattedPass pass = Run();
  const TRecordingFormatCanvas::TText* first = nullptr;
  const TRecordingFormatCanvas::TText* second = nullptr;
  for (const auto& t : Canvas.Texts) {
    if (t.Text.find("first") != std::string::npos) first = &t;
    if (t.Text.find("second") != std::string::npos) second = &t;
  }
  ASSERT_TRUE(first && second) << Joined(Canvas.Texts);
  ASSERT_FALSE(View.Items.empty());
  EXPECT_GT(first->X, View.Items.front().Box.Right);  // beside the statement
  EXPECT_EQ(second->X, pass.LeftX);
  EXPECT_GT(second->Y, first->Y);
}

// Comments take the room they are drawn in: a comment that wraps at the
// window's right margin (40 pixels), one beside its statement with a line
// break written in it, and two comments after one statement write neither
// over each other nor over the statements after them, and stay left of the
// margin. Sizes: statements 13 pixels (10 points), comments 11 (7/8 of it),
// 5 pixels a character; a comment's line is 14 pixels high.
TEST_F(FormattedPassTest, CommentsTakeTheRoomTheyAreDrawnIn) {
  std::string sentence;
  while (sentence.size() < 250) sentence += "words that go on across the window ";
  struct Case {
    const char* Why;
    std::string Text;
    int CommentLines;  // at least so many lines of comment text
    int PageWidth = 1000;
  } cases[] = {
      {"a comment on its own line that wraps", "a = 1\n\"" + sentence + "\"\nb = 2\n", 2},
      {"a comment before its statement that wraps", "\"" + sentence + "\" b = 2\nc = 3\n", 2},
      {"a trailing comment that wraps", "x = 1 \"" + sentence + "\"\ny = 2\n", 2},
      {"a line break in a trailing comment", "x = 1 \"first\nsecond\"\ny = 2\n", 2},
      // "w = 1000000 + 2000000" (shown as 2x10^6) ends near 200: not a word
      // of the comment fits beside it before 250 - 40.
      {"a trailing comment beside a statement as wide as the window",
       "w = 1000000 + 2000000 \"trailing words\"\nv = 2\n", 1, 250},
      {"two trailing comments", "x = 1 \"first trailing\" \"second trailing\"\ny = 2\n", 1},
  };
  const int margin = 40;
  for (const Case& c : cases) {
    const int pageWidth = c.PageWidth;
    const TBatchResult run = kovtest::SolveFresh(c.Text, true);
    ASSERT_EQ(run.ExitCode, 0) << c.Why << ": " << run.ErrorOutput;
    Canvas = {};
    View = {};
    TFormatPassOptions opt;
    opt.PageWidth = pageWidth;
    Run(opt);
    const uint32_t commentColour = ColorOfIndexRGB(Settings.Preferences.CommentColour2);
    std::vector<TFormatBox> comments;
    std::vector<int> lineTops;
    for (const auto& t : Canvas.Texts) {
      const TFormatBox box{t.X, t.Y, t.X + static_cast<int>(t.Text.size()) * (t.Size / 2), t.Y + t.Size + 3};
      EXPECT_LE(box.Right, pageWidth - margin) << c.Why << ": " << t.Text;
      if (t.Colour != commentColour) continue;
      comments.push_back(box);
      if (std::find(lineTops.begin(), lineTops.end(), t.Y) == lineTops.end()) lineTops.push_back(t.Y);
    }
    EXPECT_GE(static_cast<int>(lineTops.size()), c.CommentLines) << c.Why;
    auto overlap = [](const TFormatBox& a, const TFormatBox& b) {
      return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    for (size_t i = 0; i < comments.size(); ++i) {
      for (size_t j = i + 1; j < comments.size(); ++j)
        EXPECT_FALSE(overlap(comments[i], comments[j]))
            << c.Why << ": comment texts " << i << " and " << j << " at " << comments[i].Left << ","
            << comments[i].Top << " and " << comments[j].Left << "," << comments[j].Top;
      for (const TFormatItemRec& item : View.Items)
        EXPECT_FALSE(overlap(comments[i], item.Box))
            << c.Why << ": comment text at " << comments[i].Left << "," << comments[i].Top
            << " under the statement at " << item.Box.Left << "," << item.Box.Top << ".."
            << item.Box.Bottom;
    }
  }
  // The second of two comments after one statement starts 12.5 pixels
  // (rounded to 13) after the end of the first, on its line.
  const TRecordingFormatCanvas::TText* first = nullptr;
  const TRecordingFormatCanvas::TText* second = nullptr;
  for (const auto& t : Canvas.Texts) {
    if (t.Text.find("first") == 0) first = &t;
    if (t.Text.find("second") == 0) second = &t;
  }
  ASSERT_TRUE(first && second) << Joined(Canvas.Texts);
  EXPECT_EQ(second->Y, first->Y);
  EXPECT_EQ(second->X, first->X + 6 * static_cast<int>(std::string("first trailing").size()) + 13);
}

// A tab in a comment moves to the next stop: every 20 pixels from the left
// edge on the screen; on paper 20 screen pixels on the printer's grid
// (20 x 300 / 96 = 62.5, 63 pixels at 300 pixels per inch) from the left
// margin.
TEST_F(FormattedPassTest, TabsInCommentsMoveToTheNextStop) {
  struct Case {
    bool Printing;
    int LeftMargin;
    int CharWidth;  // of the comment's font
    int WantX;      // where "c" of "ab<tab>c" starts
  } cases[] = {
      // Screen: comments at the equations' 12 pixels, 6 a character: "ab"
      // from x = 10 ends at 22, the next stop is 40.
      {false, 0, 6, 40},
      // Paper: printed text of 9 points is 12 pixels, comments the same,
      // 6 a character; "ab" from the margin 12 ends at 24, the next stop is
      // 12 + 63 = 75.
      {true, 12, 6, 75},
  };
  const TBatchResult run = kovtest::SolveFresh("\"ab\tc\"\nx = 1\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  for (const Case& c : cases) {
    Canvas = {};
    View = {};
    TFormatPassOptions opt;
    opt.Printing = c.Printing;
    opt.LeftMargin = c.LeftMargin;
    opt.RightMargin = 10;
    opt.PageWidth = 2000;
    opt.PixelsPerInch = c.Printing ? 300 : 96;
    opt.StartY = 0;
    Run(opt);
    const TRecordingFormatCanvas::TText* ab = nullptr;
    const TRecordingFormatCanvas::TText* tc = nullptr;
    for (const auto& t : Canvas.Texts) {
      if (t.Text.find("ab") == 0) ab = &t;
      if (t.Text == "c") tc = &t;
    }
    ASSERT_TRUE(ab && tc) << c.Printing << ": " << Joined(Canvas.Texts);
    EXPECT_EQ(ab->Size / 2, c.CharWidth) << c.Printing;
    EXPECT_EQ(tc->X, c.WantX) << c.Printing;
    EXPECT_EQ(tc->Y, ab->Y) << c.Printing;
  }
}

// A Module's comments stand where the text has them: those above its header
// before the header line, those after its last statement before its end
// line.
TEST_F(FormattedPassTest, ModuleCommentsStandInTheirPlace) {
  const TBatchResult run = kovtest::SolveFresh(
      "\"above the module\"\nMODULE M(a : b)\n  \"first inside\"\n  b = 2*a\n  \"last inside\"\nEND\n"
      "\"after the module\"\nCALL M(3 : w)\n",
      true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  Run();
  int header = -1, end = -1, body = -1;
  for (const TFormatItemRec& i : View.Items) {
    if (!i.Equation && i.Problem > 0) header = i.Box.Top;
    if (!i.Equation && i.Problem < 0) end = i.Box.Top;
    if (i.Equation && i.Problem > 0) body = i.Box.Top;
  }
  ASSERT_TRUE(header >= 0 && end >= 0 && body >= 0) << ItemTexts();
  auto topOf = [&](const std::string& comment) {
    for (const auto& t : Canvas.Texts)
      if (t.Text.find(comment.substr(0, comment.find(' '))) == 0) return t.Y;
    ADD_FAILURE() << comment << " not drawn: " << Joined(Canvas.Texts);
    return -1;
  };
  EXPECT_LT(topOf("above the module"), header);
  EXPECT_GT(topOf("first inside"), header);
  EXPECT_LT(topOf("first inside"), body);
  EXPECT_GT(topOf("last inside"), body);
  EXPECT_LT(topOf("last inside"), end);
  EXPECT_GT(topOf("after the module"), end);
}

TEST(FormattedComments, UnitExponentsAreRaised) {
  struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"in [m2]", "in [m^2]"},         // a letter and a digit
      {"[s-1]", "[s^-1]"},             // a negative exponent
      {"[kg m-3]", "[kg m^-3]"},       // the last letter of a unit
      {"x2 [m]", "x2 [m]"},            // outside brackets nothing changes
      {"[2a]", "[2a]"},                // no letter before the digit
      {"[m2s]", "[m2s]"},              // a letter after the digit: a name
  };
  for (const auto& c : cases) EXPECT_EQ(RaiseUnitExponents(c.In), c.Out) << c.In;
  // A number may start with the decimal separator of the settings, and only
  // with that one.
  const char separator = Settings.DecimalSeparator;
  Settings.DecimalSeparator = '.';
  EXPECT_EQ(RaiseUnitExponents("[m.5]"), "[m^.5]");
  EXPECT_EQ(RaiseUnitExponents("[m,5]"), "[m,5]");
  Settings.DecimalSeparator = ',';
  EXPECT_EQ(RaiseUnitExponents("[m,5]"), "[m^,5]");
  EXPECT_EQ(RaiseUnitExponents("[m.5]"), "[m.5]");
  Settings.DecimalSeparator = separator;
}

// With the variables' units shown, a comment that starts with units (which
// the compiler gave the statement's variable) shows without them.
TEST_F(FormattedPassTest, LeadingCommentUnitsGoWhenVariableUnitsShow) {
  struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"[m] length", "length"},
      {"  [kg/s]\tflow", "flow"},
      {"length [m]", "length [m]"},   // units not at the start stay
      {"[m length", "[m length"},     // no closing bracket: unchanged
      {"[m]", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripLeadingCommentUnits(c.In), c.Out) << c.In;
  const TBatchResult run = kovtest::SolveFresh("x = 1 \"[m] the length\"\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  for (const bool shown : {false, true}) {
    Canvas = {};
    View = {};
    View.ShowVariableUnits = shown;
    Run();
    const std::string all = Joined(Canvas.Texts);
    EXPECT_NE(all.find("the length"), std::string::npos) << all;
    EXPECT_EQ(all.find("m]the") != std::string::npos || all.find("m] the") != std::string::npos, !shown) << all;
  }
}

// A quoted comment is drawn in the style the preferences give its kind: on
// the screen 0 plain, 1 italic, 2 bold, 3 underlined; printed 0 plain,
// 1 bold, 2 italic, 3 underlined.
TEST_F(FormattedPassTest, CommentsTakeTheStyleOfTheirPreferences) {
  const int screen[] = {fsPlain, fsItalic, fsBold, fsUnderline};
  const int printed[] = {fsPlain, fsBold, fsItalic, fsUnderline};
  const TBatchResult run = kovtest::SolveFresh("\"styled note\"\nx = 1\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  const TPreferencesRec saved = Settings.Preferences;
  for (const bool printing : {false, true}) {
    for (int code = 0; code < 4; ++code) {
      Settings.Preferences.CommentStyle2 = printing ? 3 - code : static_cast<int16_t>(code);
      Settings.Preferences.PrintComment2 = printing ? static_cast<int16_t>(code) : 3 - code;
      Canvas = {};
      View = {};
      TFormatPassOptions opt;
      opt.Printing = printing;
      opt.StartY = 0;
      Run(opt);
      const TRecordingFormatCanvas::TText* note = nullptr;
      for (const auto& t : Canvas.Texts)
        if (t.Text.find("note") != std::string::npos) note = &t;
      ASSERT_NE(note, nullptr) << Joined(Canvas.Texts);
      EXPECT_EQ(note->Style, printing ? printed[code] : screen[code]) << printing << " " << code;
    }
  }
  Settings.Preferences = saved;
}

// ---- Texts of the copies --------------------------------------------------------------

TEST(FormattedCopies, ConstantUnitsAreRemovedButIndicesStay) {
  struct {
    const char* In;
    const char* Out;
    const char* Why;
  } cases[] = {
      {"x = 3 [m] + A[3]", "x = 3  + A[3]", "units after a number go, an index stays"},
      {"y = 2[kg]", "y = 2", "no blank before the bracket"},
      {"z = 5 [m", "z = 5 [m", "no closing bracket: unchanged"},
      {"q = A[2] * 3 [s] * B[1]", "q = A[2] * 3  * B[1]", "only the units of the constant"},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveConstantUnits(c.In), c.Out) << c.Why;
}

TEST(FormattedCopies, SelectedItemsGiveTheirSourceTextOnce) {
  const TBatchResult run = kovtest::SolveFresh(
      "FUNCTION F(a)\n F := a\nEND\nDUPLICATE i=1,3\n x[i] = 2 [m] * i\nEND\nw = F(1)\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  TFixedMetrics metrics;
  TRecordingFormatCanvas canvas;
  TFormattedView view;
  TFormattedPass(metrics, canvas, view, {}).Run();
  view.ShowConstantUnits = false;
  std::vector<std::string> texts;
  bool changed = false;
  for (const TFormatItemRec& item : view.Items) {
    view.State(TFormattedView::KeyOf(item)).Selected = true;
    texts.push_back(GetSelectedText(view, item, EquationEditor().Text(), changed));
  }
  // One item per DUPLICATE loop: its statement as written, the loop after it.
  int loops = 0;
  std::string all;
  for (const std::string& t : texts) {
    all += t + "|";
    if (t.find("    for i=1 to 3") != std::string::npos) {
      ++loops;
      EXPECT_EQ(t.find("[m]"), std::string::npos) << t;
      EXPECT_NE(t.find("x[i]"), std::string::npos) << t;
    }
  }
  EXPECT_EQ(loops, 1) << all;
  // The Function's end line copies as "End" alone.
  EXPECT_NE(all.find("End \r\n\r\n"), std::string::npos) << all;
  // The selection is consumed: a second copy gives nothing.
  for (const TFormatItemRec& item : view.Items)
    EXPECT_EQ(GetSelectedText(view, item, EquationEditor().Text(), changed), "");
}

// A routine's header and a CALL copy as the user wrote them, to the last
// character; a CALL is not the internal statement it compiles into.
TEST(FormattedCopies, HeadersAndCallsCopyAsWritten) {
  const TBatchResult run = kovtest::SolveFresh(
      "PROCEDURE P(a : b, c)\n b := a\n c := 2*a\nEND\nFUNCTION G(x)\n G := x\nEND\n"
      "CALL P(2 : u, v)\nCALL P(3 : r, s)   \"two outputs\"\nw = G(u)\n",
      true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  TFixedMetrics metrics;
  TRecordingFormatCanvas canvas;
  TFormattedView view;
  TFormattedPass(metrics, canvas, view, {}).Run();
  std::string all;
  bool changed = false;
  for (const TFormatItemRec& item : view.Items) {
    view.State(TFormattedView::KeyOf(item)).Selected = true;
    const std::string t = GetSelectedText(view, item, EquationEditor().Text(), changed);
    if (!t.empty()) all += t + "|";
  }
  const struct {
    const char* copy;
    const char* why;
  } cases[] = {
      {"|PROCEDURE P(a : b, c)|", "a Procedure header with its closing parenthesis"},
      {"|FUNCTION G(x)|", "a Function header"},
      {"|CALL P(2 : u, v)|", "a CALL with two outputs, once"},
      {"|CALL P(3 : r, s) ", "a CALL without its comment"},
  };
  all = "|" + all;
  for (const auto& c : cases) EXPECT_NE(all.find(c.copy), std::string::npos) << c.why << ": " << all;
  EXPECT_EQ(all.find("two outputs"), std::string::npos) << all;
}


// A one-line IF copies as written, once: the statements of its branches,
// which its text already holds, are not copied again after it.
TEST(FormattedCopies, AOneLineIfCopiesItsBranchesOnce) {
  const TBatchResult run = kovtest::SolveFresh(
      "PROCEDURE P(x : y)\n IF (x > 2) THEN y := 2*x ELSE y := 3*x\n y := y + 1\nEND\nCALL P(3 : u)\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  TFixedMetrics metrics;
  TRecordingFormatCanvas canvas;
  TFormattedView view;
  TFormattedPass(metrics, canvas, view, {}).Run();
  for (const TFormatItemRec& item : view.Items) view.State(TFormattedView::KeyOf(item)).Selected = true;
  std::string all;
  int thenCopies = 0, elseCopies = 0, after = 0;
  bool changed = false;
  for (const TFormatItemRec& item : view.Items) {
    std::string t = GetSelectedText(view, item, EquationEditor().Text(), changed);
    all += t + "|";
    std::erase(t, ' ');
    thenCopies += t.find("2*x") != std::string::npos;
    elseCopies += t.find("3*x") != std::string::npos;
    after += t.find("y:=y+1") != std::string::npos;
  }
  EXPECT_NE(all.find("IF (x > 2) THEN y := 2*x ELSE y := 3*x|"), std::string::npos) << all;
  EXPECT_EQ(thenCopies, 1) << all;
  EXPECT_EQ(elseCopies, 1) << all;
  EXPECT_EQ(after, 1) << "the statement after the IF is copied: " << all;
}

// A block IF and a REPEAT copy with their ELSE, ENDIF and REPEAT lines as
// written, so that the copy keeps the routine's structure.
TEST(FormattedCopies, BlockLinesCopyAsTheirKeywords) {
  const TBatchResult run = kovtest::SolveFresh(
      "FUNCTION f(x)\n  IF (x > 2) THEN\n    y := 2*x\n  else  {the other side}\n    y := 3*x\n"
      "  EndIf\n  k := 0\n  REPEAT\n    k := k + 1\n  UNTIL (k > 2)\n  f := y + k\nEND\nw = f(3)\n",
      true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  TFixedMetrics metrics;
  TRecordingFormatCanvas canvas;
  TFormattedView view;
  TFormattedPass(metrics, canvas, view, {}).Run();
  for (const TFormatItemRec& item : view.Items) view.State(TFormattedView::KeyOf(item)).Selected = true;
  std::string all;
  bool changed = false;
  for (const TFormatItemRec& item : view.Items) {
    std::string t = GetSelectedText(view, item, EquationEditor().Text(), changed);
    std::erase(t, ' ');
    if (!t.empty()) all += t + "|";
  }
  EXPECT_NE(all.find("IF(x>2)THEN|y:=2*x|else|y:=3*x|EndIf|k:=0|REPEAT|k:=k+1|"), std::string::npos) << all;
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// The block lines of a routine as compiled: an UNTIL is the jump back to its
// Repeat line and closes the level; a one-line IF that jumps to a label of the
// user opens no level, so the statements after it keep their indentation.
TEST_F(FormattedPassTest, UntilAndOneLineJumpsKeepTheIndentation) {
  const TBatchResult run = kovtest::SolveFresh(
      "FUNCTION g(z)\n"
      "  i := 0\n"
      "10: i := i + 1\n"
      "  IF (i < 3) THEN GOTO 10\n"
      "  k := 1\n"
      "  REPEAT\n"
      "    k := k + 1\n"
      "  UNTIL (k > 5)\n"
      "  g := z*i*k\n"
      "END\n"
      "w = g(3)\n",
      true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  Run();
  // The left edge of the item whose statement text (kept without blanks)
  // starts with the given words.
  auto leftOf = [&](const std::string& start) {
    for (const TFormatItemRec& i : View.Items)
      if (i.Equation && i.Equation->Text.compare(0, start.size(), start) == 0) return i.Box.Left;
    ADD_FAILURE() << "no item " << start << " in " << ItemTexts();
    return -1;
  };
  bool until = false, ifLine = false;
  for (const auto& t : Canvas.Texts) {
    until = until || t.Text.find("Until") != std::string::npos;
    ifLine = ifLine || t.Text.find("If") != std::string::npos;
  }
  EXPECT_TRUE(until) << Joined(Canvas.Texts);
  EXPECT_TRUE(ifLine) << Joined(Canvas.Texts);
  const int outer = leftOf("i:=0");
  EXPECT_EQ(leftOf("k:=1"), outer) << "after the one-line IF";
  EXPECT_GT(leftOf("k:=k+1"), outer) << "inside the Repeat block";
  EXPECT_EQ(leftOf("g:=z"), outer) << "after the UNTIL";
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// CALL ERROR with its message alone shows the message alone: the value the
// compiler puts in for the missing argument is not the user's.
TEST_F(FormattedPassTest, ErrorCallWithoutAValueShowsTheMessageAlone) {
  struct Case {
    const char* Call;
    const char* Shown;  // the texts of the call's line after its name, joined
  } cases[] = {
      {"CALL ERROR('z is too large')", "('z is too large')"},
      {"CALL WARNING('z is large', z)", "('z is large', z)"},
  };
  for (const Case& c : cases) {
    const TBatchResult run = kovtest::SolveFresh(
        std::string("PROCEDURE pe(z : y)\n  IF (z > 100) THEN ") + c.Call +
            "\n  y := z\nEND\nCALL pe(3 : y_1)\n",
        true);
    ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
    Canvas = {};
    View = {};
    Run();
    std::string line;
    int y = -1;
    for (const auto& t : Canvas.Texts) {
      if (t.Text == "Call ERROR" || t.Text == "Call WARNING") {
        y = t.Y;
        line.clear();
        continue;
      }
      if (y >= 0 && t.Y == y) line += t.Text;
    }
    std::string squeezed;
    for (char ch : line)
      if (ch != ' ') squeezed += ch;
    std::string want;
    for (const char* p = c.Shown; *p; ++p)
      if (*p != ' ') want += *p;
    EXPECT_EQ(squeezed, want) << c.Call << ": " << Joined(Canvas.Texts);
  }
}

}  // namespace
}  // namespace kov
