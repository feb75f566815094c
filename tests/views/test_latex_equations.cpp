// Whole equations texts through the LaTeX equations section: statements,
// comments, units, directives, keywords and the indentation of blocks. Each
// expected text is worked out by hand, pass by pass, from the translation
// rules (lines end with "\n" in the section, "\r\n" on the clipboard).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LatexInert.h"
#include "views/LatexReport.h"
#include "views/LatexText.h"
#include "views/LatexTextHelpers.h"

namespace kov {
namespace {

TLatexNames SectionNames() {
  TLatexNames n;
  n.Functions = {{"BESSEL_J0", -4}, {"IF", 2}, {"INTEGRAL", 0}, {"SQRT", 1}};
  n.Routines = {"f2", "p"};
  n.PropertyFunctions = {"Enthalpy"};
  n.ConversionFactor = [](const std::string& from, const std::string& to, Extended& f,
                          std::string& text) {
    if (from == "ft" && to == "m") text = "0.3048";
    f = 1;
  };
  return n;
}

// The section of Text in report mode, without colours.
std::string Section(const std::string& text, bool numbered = false, bool onePerLine = false,
                    bool separateComments = false) {
  TLatexTranslator t(SectionNames());
  t.NumberEquations = numbered;
  t.OneEquationPerLine = onePerLine;
  t.CommentsSeparate = separateComments;
  t.EquationsSection(false, text);
  return t.Output;
}

const std::string Head = "\\subsection*{Equations}\n";
const std::string Open = "\\begin{displaymath} \n";
const std::string Close = "\\end{displaymath}\n";

// One unnumbered equation line in report mode.
std::string Eq(const std::string& line) { return Open + line + "\n" + Close; }

struct TCase {
  std::string In, Out, Why;
};

// Under a decimal comma a number's comma is written "{,}": math mode sets a
// bare comma as punctuation with a space after it ("4, 18"). The list
// separator is then ";", and commas that are no number's stay as they are.
TEST(LatexEquations, DecimalCommasAreSetAsPartOfTheNumber) {
  TLatexNames names = SectionNames();
  names.DecimalSeparator = ',';
  names.ListSeparator = ';';
  names.StatementSeparator = ':';
  const std::vector<TCase> cases = {
      {"c_p = 4,18", "c_p = 4{,}18", "a decimal comma"},
      {"x = -0,5*2", "x = -0{,}5*2", "after a sign"},
      {"y = 1,5E-3", "y = 1{,}5\\times 10^{-3}", "with its exponent"},
      {"a_1,b", "a_1,b", "a comma after a letter is no number's"},
  };
  for (const TCase& c : cases) {
    TLatexTranslator t(names);
    std::string line = c.In;
    t.NumberExponents(line, true);
    EXPECT_EQ(line, c.Out) << c.Why;
  }
  // Under a decimal point nothing changes.
  TLatexTranslator point(SectionNames());
  std::string line = "f(1,5)";
  point.NumberExponents(line, true);
  EXPECT_EQ(line, "f(1,5)");
  // A whole equation of the comma window.
  TLatexTranslator t(names);
  t.EquationsSection(false, "c_p = 4,18 [kJ/kg-K]");
  EXPECT_NE(t.Output.find("4{,}18"), std::string::npos) << t.Output;
  EXPECT_EQ(t.Output.find("4,18"), std::string::npos) << t.Output;
}

TEST(LatexEquations, StatementsBecomeEquations) {
  const std::vector<TCase> cases = {
      {"x = a/b", Eq("x = a/b "), "a simple quotient"},
      {"h = Enthalpy(Water, T=T_1)",
       Eq("h = \\enthalpy \\left( \\F{Water},\\mbox{\\ T}=T_{1} \\right)  "),
       "property call with the substance upright and a named argument"},
      {"g = 9.81 [m/s^2]", Eq("g = 9.81   \\   \\left[ \\rm m/s^{2} \\right] ") + "\\rm\n",
       "units of a constant, then the empty comment they leave"},
      {"k = 0.5 [W/m^2-K]",
       Eq("k = 0.5   \\   \\left[ \\rm W/m^{2} \\! \\cdot \\!K \\right] ") + "\\rm\n",
       "a hyphen between units is a centred dot"},
      {"f = 50 [s-1]", Eq("f = 50   \\   \\left[ \\rm s^{-1} \\right] ") + "\\rm\n",
       "a negative exponent of a unit"},
      {"x = A[3]", Eq("x = A_{3} "), "an index after a name is no units text"},
      {"X[1,2] = 4", Eq("X_{1,\\ 2} = 4 "), "the comma of an index list is no named argument's"},
      {"Y[i,j] = Enthalpy(Water, T=Z[1,2])",
       Eq("Y_{i,\\ j} = \\enthalpy \\left( \\F{Water},\\mbox{\\ T}=Z_{1,\\ 2} \\right)  "),
       "an index list beside a named argument"},
      {"x=1 {hidden} + y", Eq("x=1  + y "), "brace comments never reach the report"},
      {"s$ = 'a_b'", Eq("s\\$ = \\SC{a\\_b} "), "a string constant"},
      {"alpha_1 = OMEGA*Omega", Eq("\\alpha_{1} = \\Omega\\cdot \\omega "), "Greek names"},
      {"dy\\dx = 2*x", Eq("\\mbox{\\rm d}\\V{y/\\mbox{\\rm d}x}  = 2\\cdot x "), "a derivative"},
      {"y = sqrt(x+1)", Eq("y = \\sqrt{  x+1  } "), "a square root loses its brackets"},
      {"y = factorial(n+1)", Eq("y =  \\left( n+1 \\right) ! "), "a factorial"},
      {"L = 3*CONVERT(ft,m)",
       Eq("L = 3\\cdot \\rm { \\left|0.3048\\ \\frac {\\rm{m}}{\\rm{ft}}\\right|} "),
       "a unit conversion between bars"},
      {"P = 1.5E+03", Eq("P = 1.5\\times 10^{3} "), "an exponent of a number"},
      {"y = INTEGRAL(t^2, t, 0, 5)", Eq("y = \\int_{0}^{5} t^{2}\\mbox{\\ d}t  "), "an integral"},
      {"y = Bessel_J0(x)", Eq("y = J_{0} { \\left( x \\right) } "), "a Bessel function"},
  };
  for (const auto& c : cases) EXPECT_EQ(Section(c.In), Head + c.Out + "\n") << c.Why;
}

// Math mode drops a letter beyond ASCII with only a warning in the log, so
// a name T_\xE9 came out as T (the name of another variable) and y\xE9 as y:
// such a letter is set as text, in a box sized for where it stands (a plain
// box in a subscript would be as large as the name).
std::string BoxedLetter(const std::string& c) {
  return "\\mathchoice{\\mbox{" + c + "}}{\\mbox{" + c + "}}{\\mbox{\\scriptsize " + c + "}}{\\mbox{\\tiny " +
         c + "}}";
}

TEST(LatexEquations, AccentedLettersOfNamesArePrinted) {
  const std::string e = BoxedLetter("\xE9");
  const std::vector<TCase> cases = {
      {"T_\xE9 = 1", Eq("T_{" + e + "} = 1 "), "an accented subscript"},
      {"y\xE9 = 2*x", Eq("\\V{y" + e + "}  = 2\\cdot x "), "an accented letter inside a name"},
      {"h = Enthalpy(Water, T=T_\xE9)",
       Eq("h = \\enthalpy \\left( \\F{Water},\\mbox{\\ T}=T_{" + e + "} \\right)  "),
       "an accented name as an argument"},
      {"m\xE5 = 3", Eq("\\V{m\\mbox{\\aa}}  = 3 "), "the a-ring sign keeps its own form"},
  };
  for (const auto& c : cases) EXPECT_EQ(Section(c.In), Head + c.Out + "\n") << c.Why;
  EXPECT_EQ(LatexClipboardText("T_\xE9 = 1", SectionNames()),
            "\\begin{displaymath} \r\nT_{" + e + "} = 1 \r\n\\end{displaymath}\r\n\r\n")
      << "the clipboard's plain LaTeX";
  const std::vector<TCase> names = {
      {"T_\xE9", "T_{" + e + "}", "a variable cell's accented subscript"},
      {"y\xE9", "\\V{y" + e + "}", "a variable cell's accented name"},
      {"x|\xE9", "x^{" + e + "}", "an accented superscript"},
  };
  TLatexTranslator t(SectionNames());
  for (const auto& c : names) {
    std::string name = c.In;
    t.TableNameText(name);
    EXPECT_EQ(name, c.Out) << c.Why;
  }
}

// A power of a power is one the reader can take only one way, and never a
// second superscript on one base, which stops pdflatex: the operators are
// left-associative, so 2^3^2 is (2^3)^2 = 64.
TEST(LatexEquations, PowersOfPowersAreSetLeftToRight) {
  const std::vector<TCase> cases = {
      {"q = 2^3^2", Eq("q = {2^{3}}^{2} "), "a number"},
      {"r = x_1^2^2", Eq("r = {x_{1}^{2}}^{2} "), "a subscripted name"},
      {"v = a^b^c^d", Eq("v = {{a^{b}}^{c}}^{d} "), "three powers"},
      {"w = (a+b)^2^2", Eq("w =  {\\left( a+b \\right) ^{2}}^{2} "), "a bracket"},
      {"z = 2E3^2", Eq("z = \\left( 2\\times 10^{3}\\right) ^{2} "), "a number with an exponent"},
      {"k = 1 ^^5c", Eq("k = {1 ^{}}^{5c} "), "two carets are no character code"},
      {"y = Cost^2^2", Eq("y = {\\V{Cost} ^{2}}^{2} "), "a word"},
  };
  for (const auto& c : cases) {
    const std::string s = Section(c.In);
    EXPECT_EQ(s, Head + c.Out + "\n") << c.Why;
    EXPECT_EQ(s.find("^^"), std::string::npos) << c.Why;
  }
}

TEST(LatexEquations, CommentsDirectivesAndSeparators) {
  // A comment on the line of its equation goes inside the environment.
  EXPECT_EQ(Section("x = 2 \"the value\""),
            Head + Open + "x = 2 \n\\mbox{\\I the value}\n" + Close + "\n");
  // Asked to keep comments apart: a text line after the equation.
  EXPECT_EQ(Section("x = 2 \"the value\"", false, false, true),
            Head + Eq("x = 2 ") + "\\rm the value\n\n");
  // A comment line of its own, bold.
  EXPECT_EQ(Section("\"!Results\""), Head + "\n\\vspace{0.10in}\n\\noindent\n{\\bf Results}\n\n");
  // Only that line is bold, not the comment of the next equation.
  EXPECT_EQ(Section("\"!Results\"\r\nx = 1 \"note\""),
            Head + "\n\\vspace{0.10in}\n\\noindent\n{\\bf Results}\n" + Open + "x = 1 \n\\mbox{\\I note}\n" +
                Close + "\n");
  // A directive is written as typed, in a typewriter face, and the next
  // output continues its line.
  EXPECT_EQ(Section("$UnitSystem SI\r\nx=1"),
            Head + "\\begin{flushleft}\\ttfamily\n\\$UnitSystem\\ SI\n\\end{flushleft}  " + Eq("x=1 ") + "\n");
  // A same-line comment after a directive goes with the next equation.
  EXPECT_EQ(Section("$UnitSystem SI \"units\"\r\nx=1"),
            Head + "\\begin{flushleft}\\ttfamily\n\\$UnitSystem\\ SI\n\\end{flushleft}  " + Open +
                "x=1 \n\\mbox{\\I units}\n" + Close + "\n");
  // Two statements joined by the separator: one equation, or two.
  EXPECT_EQ(Section("a=1; b=2"), Head + Eq("a=1; \\I  b=2 ") + "\n");
  EXPECT_EQ(Section("a=1; b=2", false, true), Head + Eq("a=1 ") + Eq("b=2 ") + "\n");
  // Text after the last line end is a statement too; line feeds alone end
  // lines as well.
  EXPECT_EQ(Section("a=1\nb=2"), Head + Eq("a=1 ") + Eq("b=2 ") + "\n");
}

TEST(LatexEquations, StringConstantsPrintAsWritten) {
  const std::vector<TCase> cases = {
      {"s$ = 'back \\relax here'", Eq("s\\$ = \\SC{back \\textbackslash{}relax here} "),
       "a backslash, not a placeholder character"},
      {"s$ = 'C:\\temp\\file.txt'", Eq("s\\$ = \\SC{C:\\textbackslash{}temp\\textbackslash{}file.txt} "),
       "a Windows path"},
      {"s$ = 'tilde ~ caret ^ here'",
       Eq("s\\$ = \\SC{tilde \\textasciitilde{} caret \\textasciicircum{} here} "),
       "no tie and no superscript"},
      {"s$ = 'a {b} \"c\" [m]'", Eq("s\\$ = \\SC{a \\{b\\} \\textquotedbl{}c\\textquotedbl{} [m]} "),
       "braces, double quotes and brackets in a string are no comment and no units"},
      {"s$ = 'a & #2 $x % _ |'", Eq("s\\$ = \\SC{a \\& \\#2 \\$x \\% \\_ \\textbar{}} "),
       "every other sign of LaTeX"},
      {"s$ = '^^5cinput a'", Eq("s\\$ = \\SC{\\textasciicircum{}\\textasciicircum{}5cinput a} "),
       "the caret notation of a backslash"},
      {"s$ = 'x**2 -- y'", Eq("s\\$ = \\SC{x**2 -{}- y} "), "a power sign and two dashes as typed"},
  };
  for (const auto& c : cases) {
    const std::string out = Section(c.In);
    EXPECT_EQ(out, Head + c.Out + "\n") << c.Why;
    ExpectInert(out, c.Why);
  }
}

TEST(LatexEquations, DocumentTextsNeverReachLatexAsCommands) {
  const std::vector<TCase> cases = {
      {"\"Note: \\input secret.txt  end of note\"\r\nx = 2", "", "a comment line"},
      {"y = x^2 \"\\textbf{BOLD} \\newpage ~\"", "", "a comment on the line of its equation"},
      {"y = x^2 \"\\textbf{BOLD} \\newpage ~\"", "separate", "the same comment kept apart"},
      {"\"!\\input bold ~ \\write18\"", "", "a bold comment line"},
      {"y = 2 \"!\\input bold\"", "", "a bold comment on the line of its equation"},
      {"\"a comment with 'quoted \\input x' in it\"", "", "quotes in a comment"},
      {"x = 1 \"^^5cinput secret.txt\"", "", "the caret notation in a comment"},
      {"\"a^^5cinput b\"", "", "the caret notation in a comment line"},
      {"x = 2 [\\input{secret.txt}]", "", "a units text"},
      {"x = 2 [~]", "", "a tilde in a units text"},
      {"y = a\\input + b~c", "", "a backslash and a tilde in a statement"},
  };
  for (const auto& c : cases) ExpectInert(Section(c.In, false, false, c.Out == "separate"), c.Why);
  // A directive prints as typed: only the writer's own line ends its block.
  const std::string directive = Section("$COMMON '\\end{flushleft}\\input secret.txt'\r\nx=1");
  EXPECT_NE(directive.find("\\textquotesingle{}\\textbackslash{}end\\{flushleft\\}\\textbackslash{}input\\ secret.txt"),
            std::string::npos)
      << directive;
  EXPECT_EQ(directive.find("\\end{flushleft}"), directive.rfind("\\end{flushleft}")) << directive;
  // The comment's signs print as written.
  EXPECT_EQ(Section("y = 2 \"\\newpage ~\""),
            Head + Open + "y = 2 \n\\mbox{\\I \\textbackslash{}newpage \\textasciitilde{}}\n" + Close + "\n");
  EXPECT_EQ(Section("\"\\input ~\""),
            Head + "\n\\vspace{0.10in}\n\\noindent\n\\rm \\textbackslash{}input \\textasciitilde{}\n\n");
}

// What LaTeX prints for a text of LiteralText, read back escape by escape;
// false when the text holds anything else that LaTeX would read as its own:
// a command, a group, a control character, or a quote it would set curly.
bool PrintedText(const std::string& latex, std::string& printed) {
  static const std::pair<const char*, char> escapes[] = {
      {"\\textbackslash{}", '\\'}, {"\\textasciicircum{}", '^'}, {"\\textasciitilde{}", '~'},
      {"\\textless{}", '<'},        {"\\textgreater{}", '>'},     {"\\textbar{}", '|'},
      {"\\textquotedbl{}", '"'},    {"\\textquotesingle{}", '\''}, {"\\`{}", '`'},
      {"\\{", '{'}, {"\\}", '}'}, {"\\$", '$'}, {"\\&", '&'}, {"\\#", '#'}, {"\\%", '%'}, {"\\_", '_'}};
  printed.clear();
  for (size_t i = 0; i < latex.size();) {
    const char c = latex[i];
    if (c == '\\') {
      bool known = false;
      for (const auto& [escape, sign] : escapes)
        if (latex.compare(i, std::char_traits<char>::length(escape), escape) == 0) {
          printed += sign;
          i += std::char_traits<char>::length(escape);
          known = true;
          break;
        }
      if (!known) return false;
      continue;
    }
    // An empty group only parts two dashes or commas.
    if (latex.compare(i, 2, "{}") == 0 && i > 0 && (latex[i - 1] == '-' || latex[i - 1] == ',')) {
      i += 2;
      continue;
    }
    if (static_cast<unsigned char>(c) < 32 || c == 127 ||
        std::string("{}$&#%^_~'`").find(c) != std::string::npos)
      return false;
    printed += c;
    ++i;
  }
  return true;
}

// The one function that sets a document's text as text: whatever the text
// holds, LaTeX prints it as typed, less its control characters, which go
// before anything else so that no command can form where one stood.
TEST(LatexEscaping, LiteralTextPrintsEveryTextAsTyped) {
  std::vector<std::string> texts = {
      "^^5cinput{canary.txt}", "^^5c^^5c^^M", "\\catcode`\\^=7 \\catcode92=0",
      "\\immediate\\openout7=victim.KOV\\immediate\\write7{GONE}\\immediate\\closeout7",
      "x -- y ,, z --- w", "'quoted' `back` \"double\"", "a_b^c ~ & # $ % { } | < > _ ^",
      "note _", "my_file_ end", "m^^2 m^2^2"};
  std::vector<int> controls;
  for (int k = 1; k < 32; ++k) controls.push_back(k);
  controls.push_back(127);
  for (int k : controls) {
    const std::string c(1, static_cast<char>(k));
    texts.push_back("\\end{verb" + c + "atim}\\input{sub/canary.txt}");
    texts.push_back("\\in" + c + "put{canary.txt} ^" + c + "^5cinput x" + c);
  }
  for (const std::string& text : texts) {
    std::string typed;
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '\t' || c == '\r' || c == '\n') typed += ' ';
      else if (u >= 32 && u != 127) typed += c;
    }
    std::string printed;
    const std::string latex = latex::LiteralText(text);
    ASSERT_TRUE(PrintedText(latex, printed)) << "LaTeX would read more than text in: " << latex;
    EXPECT_EQ(printed, typed) << latex;
  }
}

// A directive is set character by character: no text in it, a control
// character cut into its words included, ends its block and lets the rest
// be read as LaTeX.
TEST(LatexEquations, NoTextEndsADirectivesBlock) {
  for (int k = 1; k <= 127; k = k == 31 ? 127 : k + 1) {
    const std::string c(1, static_cast<char>(k));
    const std::string text = "$WARNINGS ON '\\end{verb" + c + "atim}\\input{sub/keyfile}\\immediate\\openout7=v.KOV"
                             "\\begin{verbatim}'\r\nQ = 12 [kW]";
    const std::string out = Section(text);
    ExpectInert(out, "control character " + std::to_string(k));
    EXPECT_EQ(out.find("verbatim}"), std::string::npos) << k << "\n" << out;
  }
}

// Comments and units print as typed, whatever they hold; a units text that
// cannot be set as units is set as its plain text.
TEST(LatexEquations, CommentsAndUnitsPrintAsTyped) {
  const std::vector<TCase> cases = {
      {"x = 2 \"note _\"", Open + "x = 2 \n\\mbox{\\I note \\_}\n" + Close, "a same-line comment ending in _"},
      {"\"a _ b ^ c\"", "\n\\vspace{0.10in}\n\\noindent\n\\rm a b \\textasciicircum{} c\n",
       "\"_ \" is dropped; a ^ with nothing to raise prints"},
      {"\"my_file_ end\"", "\n\\vspace{0.10in}\n\\noindent\n\\rm my$_{file}$end\n",
       "a subscript, then \"_ \" dropped"},
      {"\"it's `x`\"", "\n\\vspace{0.10in}\n\\noindent\n\\rm it\\textquotesingle{}s \\`{}x\\`{}\n",
       "quotes and back quotes print straight, in glyphs of the text font"},
      {"z = 4 [m^^2]", Eq("z = 4   \\   \\left[ \\mbox{m\\textasciicircum{}\\textasciicircum{}2} \\right] ") + "\\rm\n",
       "a doubled caret in units"},
      {"z = 4 [m^2^2]", Eq("z = 4   \\   \\left[ \\mbox{m\\textasciicircum{}2\\textasciicircum{}2} \\right] ") + "\\rm\n",
       "an exponent raised twice"},
  };
  for (const auto& c : cases) EXPECT_EQ(Section(c.In), Head + c.Out + "\n") << c.Why;
  const std::string directive = Section("$COMMON 'a' `b`");
  EXPECT_NE(directive.find("\\textquotesingle{}a\\textquotesingle{}\\ \\`{}b\\`{}"),
            std::string::npos)
      << directive;
}

// A quoted comment that starts with units: the units go with the equation,
// only up to their "]"; the rest is the comment, and the next line is a
// statement of its own.
TEST(LatexEquations, UnitsAtTheStartOfAComment) {
  const std::string kg = "  \\   \\left[ \\rm kg \\right] ";
  const std::vector<TCase> cases = {
      {"x = 2 \"[kg] mass of tank\"\r\ny = 3",
       Open + "x = 2 " + kg + "\n\\mbox{\\I mass of tank}\n" + Close + Eq("y = 3 "),
       "units, then the comment's text"},
      {"x = 2 \"[kg]\"\r\ny = 3", Eq("x = 2 " + kg) + "\\rm\n" + Eq("y = 3 "), "units alone"},
      {"x = 2 \"[kg] mass\r\ny = 3", Open + "x = 2 " + kg + "\n\\mbox{\\I mass}\n" + Close + Eq("y = 3 "),
       "a comment without its closing quote ends with its line"},
  };
  for (const auto& c : cases) EXPECT_EQ(Section(c.In), Head + c.Out + "\n") << c.Why;
}

// A long equation is set in a box whose lines break after its operators,
// with its comment in the box; a short one stays on its line.
TEST(LatexEquations, LongEquationsBreak) {
  std::string text = "Z = a";
  while (text.size() <= 80) text += " + a";
  std::string expected = "Z = a";
  for (size_t k = 5; k < text.size(); k += 4) expected += " + a";
  EXPECT_EQ(Section(text + " \"sum\"", true),
            Head + "\\begin{equation}\n\\label{KOV Eqn:1}\n\\begin{minipage}{0.85\\linewidth}\\raggedright "
                   "$\\displaystyle " + expected + " $ \\mbox{\\I sum}\\end{minipage}\n\\end{equation}\n\n");
  text.resize(80);
  EXPECT_EQ(Section(text).find("minipage"), std::string::npos) << "80 characters fit";
}

TEST(LatexEquations, NumberedEquationsAndContinuedLines) {
  EXPECT_EQ(Section("a = b + &\r\nc = 1", true),
            Head + Open + "a = b +  \n" + Close + "\\begin{equation}\n\\I \\label{KOV Eqn:2}\n" +
                "c = 1 \n\\end{equation}\n\n");
  EXPECT_EQ(Section("x=1\r\ny=2", true),
            Head + "\\begin{equation}\n\\label{KOV Eqn:1}\nx=1 \n\\end{equation}\n" +
                "\\begin{equation}\n\\label{KOV Eqn:2}\ny=2 \n\\end{equation}\n\n");
}

TEST(LatexEquations, FunctionBodiesAreIndented) {
  const std::string text = "FUNCTION f2(x)\r\nf2 := x^2\r\nEND\r\ny = f2(3)";
  const std::string expected =
      Head + Eq("\\K{function} \\F{f2}{ \\left( x \\right) } ") + Eq("\\I \\V{f2}  := x^{2} ") +
      Eq("\\K{end} ") + "\\vspace{0.1 in}\n" + Eq("y = \\F{f2}{ \\left( 3 \\right) } ") + "\n";
  EXPECT_EQ(Section(text), expected);
}

TEST(LatexEquations, IfBlocksInProceduresAreIndented) {
  const std::string text =
      "PROCEDURE p(x: y)\r\nIF x>0 THEN\r\ny := 1\r\nELSE\r\ny := 2\r\nENDIF\r\nEND";
  const std::string expected = Head + Eq("\\K{procedure} \\F{p}{ \\left( x: y \\right) } ") +
                               Eq("\\I \\K{If} x >0 \\KS{then} ") + Eq("\\I \\I y := 1 ") +
                               Eq("\\I \\K{else} ") + Eq("\\I \\I y := 2 ") +
                               Eq("\\I \\K{endif} ") + Eq("\\K{end} ") + "\n";
  EXPECT_EQ(Section(text), expected);
}

// An IF whose condition stands in brackets is the keyword too, not a call of
// the If function: "If" in the keyword font, as THEN, ELSE and ENDIF are.
TEST(LatexEquations, ABracketedIfConditionKeepsTheKeyword) {
  const std::string text =
      "PROCEDURE p(x: y)\r\nIf (x>0) Then\r\ny := 1\r\nELSE\r\ny := If(x, 0, 1, 2, 3)\r\nENDIF\r\nEND";
  const std::string expected = Head + Eq("\\K{procedure} \\F{p}{ \\left( x: y \\right) } ") +
                               Eq("\\I \\K{If} { \\left( x >0 \\right) } \\KS{then} ") +
                               Eq("\\I \\I y := 1 ") + Eq("\\I \\K{else} ") +
                               Eq("\\I \\I y := \\mbox{If}{ \\left( x,\\ 0,\\ 1,\\ 2,\\ 3 \\right) } ") +
                               Eq("\\I \\K{endif} ") + Eq("\\K{end} ") + "\n";
  EXPECT_EQ(Section(text), expected);
}

TEST(LatexEquations, OneLineIfOpensNoBlock) {
  const std::string text = "PROCEDURE p(x: y)\r\nIF x>0 THEN y := 1 ELSE y := 2\r\ny := 3\r\nEND";
  const std::string expected =
      Head + Eq("\\K{procedure} \\F{p}{ \\left( x: y \\right) } ") +
      Eq("\\I \\K{If} x >0 \\KS{then} y := 1 \\KS{else} y := 2 ") + Eq("\\I y := 3 ") +
      Eq("\\K{end} ") + "\n";
  EXPECT_EQ(Section(text), expected);
}

TEST(LatexEquations, RepeatLoopsAndDuplicateBlocks) {
  const std::string repeat =
      "PROCEDURE p(x: y)\r\ny := 0\r\nREPEAT\r\ny := y + 1\r\nUNTIL (y>=x)\r\nEND";
  EXPECT_EQ(Section(repeat), Head + Eq("\\K{procedure} \\F{p}{ \\left( x: y \\right) } ") +
                                 Eq("\\I y := 0 ") + Eq("\\I \\K{repeat} ") +
                                 Eq("\\I \\I y := y + 1 ") +
                                 Eq("\\I \\K{until}  \\left( y\\geq x \\right)  ") +
                                 Eq("\\K{end} ") + "\n");
  const std::string duplicate = "DUPLICATE i=1,3\r\nA[i] = i\r\nEND\r\nx = 1";
  EXPECT_EQ(Section(duplicate), Head + Eq("\\K{duplicate} i=1,\\ 3 ") + Eq("\\I A_{i} = i ") +
                                    Eq("\\K{end} ") + Eq("x = 1 ") + "\n");
}

TEST(LatexEquations, CommentLines) {
  // A comment line gets arrows, subscripts and superscripts; its other
  // signs print as written.
  EXPECT_EQ(Section("\"a -> b <-> c < d, T_1 and x^2 and 5 %\""),
            Head + "\n\\vspace{0.10in}\n\\noindent\n" +
                "\\rm a $\\rightarrow$ b $\\leftrightarrow$ c \\textless{} d, T$_{1}$ and "
                "x$^{2}$ and 5 \\%\n\n");
  // Its lines stay lines.
  EXPECT_EQ(Section("\"one\r\ntwo\""), Head + "\n\\vspace{0.10in}\n\\noindent\n\\rm one\\newline\ntwo\n\n");
  TLatexTranslator coloured(SectionNames());
  coloured.ColourOutput = 1;
  coloured.EquationsSection(true, "\"a\tb\"");
  EXPECT_EQ(coloured.Output,
            "\n\\vspace{0.10in}\n\\noindent\n{\\color{blue} \\rm a \\hspace{0.20in} b}\n\n");
}

TEST(LatexClipboard, PlainLatexOnTheClipboard) {
  TLatexNames names = SectionNames();
  names.CommentColour1 = 2;
  // Clipboard mode: no heading, colours on and then removed, the report's
  // macros replaced, lines ended by CR LF.
  EXPECT_EQ(LatexClipboardText("x = a/b", names),
            "\\begin{displaymath} \r\nx = a/b \r\n\\end{displaymath}\r\n\r\n");
  EXPECT_EQ(LatexClipboardText("x = 2 \"the value\"", names),
            "\\begin{displaymath} \r\nx = 2 \r\n{ \\mbox{\\mbox{\\hspace{0.20in}} the value}}\r\n"
            "\\end{displaymath}\r\n\r\n");
  EXPECT_EQ(LatexClipboardText("h = Enthalpy(Water, T=T_1)", names),
            "\\begin{displaymath} \r\nh = \\mbox{h} \\left( \\mbox{Water},\\mbox{\\ T}=T_{1} "
            "\\right)  \r\n\\end{displaymath}\r\n\r\n");
  EXPECT_EQ(LatexClipboardText("k = 0.5 [W/m^2-K]", names),
            "\\begin{displaymath} \r\nk = 0.5   \\   \\left[ \\rm W/m^{2}  \\cdot K \\right] \r\n"
            "\\end{displaymath}\r\n{ \\rm}\r\n\r\n");
  // With nothing selected the generator gets only the two code-0 characters.
  EXPECT_EQ(LatexClipboardText(std::string("\0\0", 2), names), "\r\n");
}

// The copy of an equation of a DUPLICATE loop ends with the loop's header
// "    for i=1 to 3". The denominator of a fraction runs over blanks, so it
// took "for i" in and the equation read A_i = i^2/((i+1) for i) = 1 to 3.
TEST(LatexClipboard, LoopHeadersOfADuplicatedEquationStandAfterIt) {
  const TLatexNames names = SectionNames();
  const std::string loop = "\\mbox{\\ \\ \\mbox{for}\\ }i=1\\mbox{\\ \\mbox{to}\\ }3";
  const std::vector<TCase> cases = {
      {"A[i]=i^2/(i+1)    for i=1 to 3", "A_{i}=\\frac {i^{2}}{ i+1 } ", "a fraction last"},
      {"A[i]=x/i    for i=1 to 3", "A_{i}=x/i ", "a quotient of two names"},
      {"A[i]=b^i    for i=1 to 3", "A_{i}=b^{i} ", "a power last"},
  };
  for (const auto& c : cases) {
    const std::string out = LatexClipboardText(c.In, names);
    const size_t at = out.find(c.Out);
    EXPECT_NE(at, std::string::npos) << c.Why << "\n" << out;
    // The header follows the equation, outside every group of it.
    EXPECT_NE(out.find(loop, at == std::string::npos ? 0 : at + c.Out.size()), std::string::npos)
        << c.Why << "\n" << out;
  }
  const std::string two = LatexClipboardText("B[i,j]=i/(j+1)    for i=1 to 3    for j=1 to 2", names);
  const size_t fraction = two.find("=\\frac {i}{ j+1 } ");
  EXPECT_NE(fraction, std::string::npos) << two;
  EXPECT_NE(two.find("j=1\\mbox{\\ \\mbox{to}\\ }2", fraction), std::string::npos) << two;
}

TEST(LatexClipboard, ReportMacrosBecomePlainLatex) {
  const std::vector<TCase> cases = {
      {"\\abs{x+\\abs{y}}", "\\left|x+\\left|y\\right|\\right|", "nested absolute values"},
      {"\\F{Water}", "\\mbox{Water}", "upright text"},
      {"\\K{call} x", "\\mbox{call\\ } x", "a keyword"},
      {"a \\KS{then}", "a \\mbox{\\ then\\ }", "a keyword after a blank"},
      {"\\SC{abc}", "\\mbox{'abc'}\\ ", "a string constant"},
      {"\\V{mass}", "\\mbox{\\it mass}", "a name"},
      {"\\I x", "\\mbox{\\hspace{0.20in}} x", "an indentation step"},
      {"\\enthalpy \\left(", "\\mbox{h} \\left(", "a property macro"},
      {"\\density \\left(", "\\rho \\left(", "a property with a Greek letter"},
      {"\\tcrit \\left(", "\\mbox{T}_{crit} \\left(", "a subscript outside the box"},
      {"\\cp \\left(", "\\mbox{c}_{p} \\left(", "heat capacity"},
      {"\\eklj \\left(", "\\eklj \\left(", "a macro without a plain form stays"},
      {"{\\color{red} text}", "{ text}", "colours go"},
      {"m \\! \\cdot \\!K", "m  \\cdot K", "negative spaces go"},
      {"x^{}y", "xy", "empty superscripts go"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainLatexLine(c.In), c.Out) << c.Why;
}

}  // namespace
}  // namespace kov
