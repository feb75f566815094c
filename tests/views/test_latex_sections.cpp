// The report sections after the equations: solution cells and tables, table
// sections, plot lines, image names and the report window's text. Expected
// texts are worked out by hand from the rules of each section.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LatexInert.h"
#include "core/Numbers.h"
#include "diagram/DiagramModel.h"
#include "views/LatexReport.h"
#include "views/LatexSections.h"

namespace kov {
namespace {

// Builds a cell with only the fields most tests need. Style 1 gives the plain form; tests that
// need a string, an uncertainty or a number format set those fields afterwards.
TLatexCell Cell(const std::string& name, const std::string& value, const std::string& units = "",
                int style = 1) {
  TLatexCell c;
  c.Name = name;
  c.ValueText = value;
  c.Units = units;
  c.StyleCode = style;
  return c;
}

TEST(LatexSolution, VariableCells) {
  struct Case {
    TLatexCell cell;
    bool colour;
    std::string expected;
    const char* why;
  };
  TLatexCell str = Cell("s", "a_b");
  str.IsString = true;
  // Styles 13 and 201 appear both with and without colour output. Without it the background and
  // the text colour vanish, but the bold of style 13 stays. The unit rows separate a dash that
  // belongs to an exponent (s-1) from one that joins two units (kg-K).
  const Case cases[] = {
      {Cell("x", "2", "m"), false, "${x=2 \\rm\\left[m\\right]}$", "plain cell"},
      {Cell("A", "3", "m2"), false, "${A=3 \\rm\\left[m^{2}\\right]}$", "a digit after a letter is raised"},
      {Cell("v", "1", "m^3/kg"), false, "${v=1 \\rm\\left[m^{3}/kg\\right]}$", "an exponent ends at /"},
      {Cell("x", "2", "m"), true, "${x=2 \\rm\\ {\\color{blue} \\left[m\\right]}}$", "coloured units"},
      {Cell("x", "2", "m", 13), true,
       "\\colorbox{yellow}{$\\bf{x=2 \\rm\\ {\\color{blue} \\left[m\\right]}}$}", "bold on background 1"},
      {Cell("x", "2", "", 13), false, "$\\bf{x=2 \\rm}$", "no background without colour"},
      {Cell("x", "2", "", 12), false, "$\\underline{x=2 \\rm}$", "underline"},
      {Cell("x", "2", "", 14), false, "\\fbox{$x=2 \\rm$}", "box"},
      {Cell("x", "2", "", 201), true, "${x={\\color{red}2} \\rm}$", "text colour 2 is red"},
      {Cell("x", "2", "", 201), false, "${x=2 \\rm}$", "text colour only in colour output"},
      {str, false, "${s=\\SC{a\\_b} \\rm}$", "a string keeps its underscore as text"},
      {Cell("y", "1.5E-05"), false, "${y=1.5\\times 10^{-5} \\rm}$", "exponent form"},
      {Cell("R", "4", "Ohm"), false, "${R=4 \\rm\\left[\\Omega\\right]}$", "ohm in any case"},
      {Cell("f", "7", "s-1"), false, "${f=7 \\rm\\left[s^{ \\mbox{-} 1}\\right]}$",
       "a negative exponent keeps its sign"},
      {Cell("c", "4", "kJ/kg-K"), false, "${c=4 \\rm\\left[kJ/kg \\! \\cdot \\!K\\right]}$",
       "a dash between letters is a product, not an exponent"},
      {Cell("m", "2", "kg*m"), false, "${m=2 \\rm\\left[kg \\! \\cdot \\!m\\right]}$", "a star is a dot"},
      {Cell("h", "25", "kW/m^2-K"), false, "${h=25 \\rm\\left[kW/m^{2} \\! \\cdot \\!K\\right]}$",
       "only the exponent is raised, the unit after the dash is not (as in the equations)"},
      {Cell("h", "25", "W/m2-K"), false, "${h=25 \\rm\\left[W/m^{2} \\! \\cdot \\!K\\right]}$",
       "a digit exponent before a dash"},
      {Cell("q", "1", "W/m^2*K"), false, "${q=1 \\rm\\left[W/m^{2} \\! \\cdot \\!K\\right]}$",
       "a star after an exponent"},
  };
  for (const Case& c : cases) {
    // A new translator for each row, because ColourOutput is a member and would otherwise carry
    // over from the row before.
    TLatexTranslator t{TLatexNames{}};
    t.ColourOutput = c.colour;
    EXPECT_EQ(LatexVariableCell(t, c.cell), c.expected) << c.why;
  }
}

// A string value with "//" in it is set as a name is, in math: its blanks
// are spaces ("\ "), it is no \SC text, and nothing in it becomes a
// command (a backslash is a slash there, braces are printed).
TEST(LatexSolution, AStringWithTwoSlashesIsSetAsAName) {
  struct Case {
    const char* value;
    const char* expected;  // the value between "=" and " \rm"
  };
  const Case cases[] = {
      {"p//q r", "\\V{p//q\\ r}"},
      {"a//\\input{x} 50%", "\\V{a///input\\{x\\}\\ 50\\%}"},
  };
  for (const Case& c : cases) {
    // Adds the value to any failure message of this round, since the checks below show only the
    // output.
    SCOPED_TRACE(c.value);
    TLatexCell cell = Cell("b$", c.value);
    cell.IsString = true;
    TLatexTranslator t{TLatexNames{}};
    const std::string out = LatexVariableCell(t, cell);
    EXPECT_EQ(out.find("\\SC"), std::string::npos) << out;
    // The search includes the equals sign and the closing \rm, so the whole value must match, with
    // nothing before or after it.
    EXPECT_NE(out.find(std::string("=") + c.expected + " \\rm"), std::string::npos) << out;
    // The backslash of the value has become a slash, so a//\input turns into a///input and no
    // command remains.
    EXPECT_EQ(out.find("\\input"), std::string::npos) << out;
  }
}

TEST(LatexSolution, CellsFillRowsOfNAndTheLastEndsTheTable) {
  TLatexTranslator t{TLatexNames{}};
  // An entry may be empty: it stands for a variable that is skipped and writes no cell, as the
  // next test shows.
  std::vector<std::optional<TLatexCell>> cells;
  for (char n = 'a'; n <= 'g'; ++n) cells.emplace_back(Cell(std::string(1, n), "1"));
  WriteCellTable(t, "", "", 3, cells);
  auto c = [](char n) { return std::string("${") + n + "=1 \\rm}$"; };
  EXPECT_EQ(t.Output, "\\setlength\\LTleft{0pt}\n\\setlength\\LTright{0pt}\n\\begin{longtable}{lll}\n" +
                          c('a') + " & \n" + c('b') + " & \n" + c('c') + " \\\\\n" + c('d') + " & \n" +
                          c('e') + " & \n" + c('f') + " \\\\\n" + c('g') + "\\end{longtable}\n");
}

// The separator is written when a cell is followed by another entry, before it is known whether
// that entry gets skipped. Here b fills the second column and is closed with \\, although no row
// follows it.
TEST(LatexSolution, ASkippedLastEntryLeavesTheSeparatorBeforeIt) {
  TLatexTranslator t{TLatexNames{}};
  WriteCellTable(t, "Variables in Main program", "\\vspace{-0.18 in}", 2,
                 {Cell("a", "1"), Cell("b", "1"), std::nullopt});
  EXPECT_EQ(t.Output,
            "\\subsubsection*{Variables in Main program}\n\\vspace{-0.18 in}\n"
            "\\setlength\\LTleft{0pt}\n\\setlength\\LTright{0pt}\n\\begin{longtable}{ll}\n"
            "${a=1 \\rm}$ & \n${b=1 \\rm}$ \\\\\n\\end{longtable}\n");
}

// A bar splits the comment: it closes the table row and continues in the second column of a new
// one, with the first column empty. Greek names and arrows stay as typed here.
TEST(LatexSolution, KeyVariableComments) {
  EXPECT_EQ(KeyVariableComment("T_1 in K"), "T$_{1}$ in K") << "a subscript";
  EXPECT_EQ(KeyVariableComment("a|b"), "a\\\\ & b") << "the rest goes to a new row";
  EXPECT_EQ(KeyVariableComment("x_max"), "x$_{max}$");
  EXPECT_EQ(KeyVariableComment("eta_c -> 1"), "eta$_{c}$ -\\textgreater{} 1") << "subscripts only";
  EXPECT_EQ(KeyVariableComment("a_{b} ~ \\c"), "a\\_\\{b\\} \\textasciitilde{} \\textbackslash{}c")
      << "the rest prints as written";
  TLatexTranslator t{TLatexNames{}};
  WriteKeyVariablesTable(t, {{Cell("x", "2"), "first|second"}, {Cell("@h", "1"), "hidden"}});
  EXPECT_EQ(t.Output,
            "\\subsubsection*{Key Variables}\n\\vspace{-0.18 in}\n\\setlength\\LTleft{0pt}\n"
            "\\setlength\\LTright{0pt}\n\\begin{longtable}{ll}\n${x=2 \\rm}$ & \n"
            "first\\\\ & second \\\\\n\\end{longtable}\n");
}

TEST(LatexSolution, UncertaintyShares) {
  TLatexTranslator t{TLatexNames{}};
  TLatexUncertaintyEntry e;
  // The cell of the result carries its uncertainty twice: PlusMinus is the text printed after the
  // value, and the number in Uncertainty is the divisor for the shares.
  e.Calculated = Cell("y", "10");
  e.Calculated.PlusMinus = "\\pm 0.5";
  e.Uncertainty = 0.5L;
  TLatexUncertaintyRow r;
  r.Measured = Cell("x", "2");
  // The format of the measured variable also applies to the partial derivative, which is why 2 is
  // printed as 2.00.
  r.Measured.Format = MakeFormat(fkFixed, 2);
  r.Partial = 2;
  r.Uncertainty = 0.2L;  // (2 x 0.2)^2 / 0.5^2 = 0.64: 64 %
  e.Rows.push_back(r);
  WriteUncertaintyTable(t, {e});
  EXPECT_NE(t.Output.find("${y=10\\pm 0.5 \\rm}$ \\\\\n${x=2 \\rm}$ & \n\\hspace{0.5in}\n"
                          "${{\\partial} y / {\\partial }x = 2.00 \\rm}$ & \\hspace{0.5in}\n"
                          "64.00 \\% \\\\\n\\end{longtable}\n"),
            std::string::npos)
      << t.Output;
  TLatexTranslator z{TLatexNames{}};
  // With a total uncertainty of 0 the share would be a division by zero. The writer must give 0.00
  // % instead of an infinite or undefined number.
  e.Uncertainty = 0;
  WriteUncertaintyTable(z, {e});
  EXPECT_NE(z.Output.find("0.00 \\% \\\\"), std::string::npos) << "no uncertainty: every share 0";
}

// Builds one table column. The input flags run parallel to the cells, 1 for a value that was
// entered; when they are left out no cell counts as entered.
TLatexTableColumn Column(const std::string& header, const std::string& units,
                         std::vector<std::string> cells, std::vector<uint8_t> input = {}) {
  TLatexTableColumn c;
  c.Header = header;
  c.UnitsText = units;
  c.Cells = std::move(cells);
  c.Input = std::move(input);
  return c;
}

TEST(LatexTables, ParametricTableBlock) {
  TLatexTranslator t{TLatexNames{}};
  TLatexTable tab;
  tab.Kind = 1;
  tab.Title = "Table 1";
  tab.Rows = 2;
  // The units arrive as finished LaTeX with their colour command, and only the dash between two
  // units is still rewritten. The flag on the cell with 10 changes nothing here, since the default
  // table style gives entered values no look of their own.
  tab.Columns = {Column("T", "{\\color{blue} \\left[C\\right]}", {"10", "20"}, {1, 0}),
                 Column("c", "{\\color{blue} \\left[kJ/kg-K\\right]}", {"1E-05", " "})};
  // The third argument is the largest number of data columns in one block. Two columns fit, so
  // there is a single longtable. The blank last cell still gets its separator, and the last row
  // has no \\.
  WriteTableSection(t, tab, 8, TLatexTableStyle{});
  EXPECT_EQ(t.Output,
            "\\subsection*{Table 1}\n\\setlength\\LTleft{0pt}\n\\setlength\\LTright{0pt}\n"
            "\\begin{longtable}{c|cc}\nRun & $T$ & $c$ \\\\\n"
            " & $\\rm {\\color{blue} \\left[C\\right]}$ & "
            "$\\rm {\\color{blue} \\left[kJ/kg \\mbox{-} K\\right]}$ \\\\\n"
            "\\cline{1-3}\n1 & 10 & 1\\mbox{E-5} \\\\\n2 & 20 &  \n\\end{longtable}\n");
}

TEST(LatexTables, LookupUnitsAndArraysRowLabels) {
  TLatexTranslator t{TLatexNames{}};
  TLatexTable tab;
  tab.Kind = 3;
  tab.Title = "Arrays";
  tab.Rows = 2;
  // The labels count up from this value, so two rows are labelled 0 and 1. Kind 3 also heads the
  // label column with Row instead of Run.
  tab.FirstRowLabel = 0;
  // The header holds the name and the units separated by a carriage return. Only the name is
  // printed from it; the units row comes from the units text.
  tab.Columns = {Column("X\r[C]", "{\\color{blue} \\left[C\\right]}", {"1", "2"})};
  WriteTableSection(t, tab, 8, TLatexTableStyle{});
  EXPECT_NE(t.Output.find("Row & $X$ \\\\\n & $\\rm {\\color{blue} \\left[C\\right]}$ \\\\\n"
                          "\\cline{1-2}\n0 & 1 \\\\\n1 & 2\n\\end{longtable}"),
            std::string::npos)
      << t.Output;
}

// Ten columns at eight per block make one block of eight and one of two. The \cline spans include
// the label column, so they run to 9 and to 3.
TEST(LatexTables, WideTableIsCutIntoBlocksThatRepeatTheRowLabels) {
  TLatexTranslator t{TLatexNames{}};
  TLatexTable tab;
  tab.Title = "Wide";
  tab.Rows = 1;
  for (int i = 1; i <= 10; ++i) tab.Columns.push_back(Column("x" + std::to_string(i), "", {"1"}));
  WriteTableSection(t, tab, 8, TLatexTableStyle{});
  const std::string& o = t.Output;
  EXPECT_NE(o.find("\\begin{longtable}{c|cccccccc}"), std::string::npos);
  EXPECT_NE(o.find("\\cline{1-9}"), std::string::npos);
  EXPECT_NE(o.find("\\begin{longtable}{c|cc}"), std::string::npos);
  EXPECT_NE(o.find("\\cline{1-3}"), std::string::npos);
  // The inner search finds the first header, and starting one character later finds only a second
  // one.
  EXPECT_NE(o.find("Run & ", o.find("Run & ") + 1), std::string::npos) << "the second block has a header";
  // The heading opens the output at position 0, so a search from position 1 succeeds only if the
  // heading was written again.
  EXPECT_EQ(o.find("\\subsection*{Wide}", 1), std::string::npos) << "one subsection for both blocks";
}

TEST(LatexTables, InputCellsStyleSumRowAndBackgrounds) {
  TLatexTranslator t{TLatexNames{}};
  t.ColourOutput = 1;
  TLatexTable tab;
  tab.Title = "T";
  tab.Rows = 1;
  tab.SumRow = true;
  // There is one row but two cells: with SumRow set, the cell after the last row holds the sum.
  // Only the first is flagged as entered.
  tab.Columns = {Column("x", "", {"5", "5"}, {1, 0})};
  // The background belongs to the column and appears on the sum as well. The red bold look comes
  // from the entered style below and applies to the flagged cell alone, where it sits inside the
  // \colorbox.
  tab.Columns[0].CellColour = 3;
  TLatexTableStyle s;
  s.EnteredStyle = 1;
  s.EnteredColour = 2;
  WriteTableSection(t, tab, 8, s);
  EXPECT_NE(t.Output.find("1 & \\colorbox{yellow}{{\\color{red} \\bf 5 \\rm}} \\\\\n"
                          "Sum &\\colorbox{yellow}{5}\n\\end{longtable}"),
            std::string::npos)
      << t.Output;
}

// The name is built from the file name without its folder and last extension. Hyphens, blanks and
// # are dropped, while a dot inside the name becomes an underscore, so "a.b.tex" gives "a_b".
TEST(LatexPlots, ImageNamesAndLines) {
  EXPECT_EQ(LatexImageName("/tmp/x/my-report.tex", "_P1.jpg"), "myreport_P1.jpg");
  EXPECT_EQ(LatexImageName("my-report.tex", "_D.jpg"), "myreport_D.jpg");
  EXPECT_EQ(LatexImageName("a.b.tex", "_P2.jpg"), "a_b_P2.jpg");
  EXPECT_EQ(LatexImageName("the #1 run.tex", "_P1.jpg"), "the1run_P1.jpg");
  TLatexTranslator t{TLatexNames{}};
  // The line break in the description must become \newline, because LaTeX reads a single line end
  // as a blank.
  WritePlotLines(t, "50% load", "a_b\r\nc", "r_P1.jpg", "5.0in");
  EXPECT_EQ(t.Output,
            "\\subsection*{50\\% load}\na\\_b \\newline c\n\\newline\n"
            "{\\centerline{\\includegraphics[width=5.0in,keepaspectratio]{r_P1.jpg}}}\n");
}

TEST(LatexReportText, FieldMarkers) {
  // The marker here is "##0123_": its underscore is the sixth character after the first #, the
  // earliest place where one can end it.
  EXPECT_EQ(StripFieldMarkers("T = ##0123_25.3 C"), "T = 25.3 C");
  EXPECT_EQ(StripFieldMarkers("a##9xyz"), "ayz") << "##9 takes four characters";
  EXPECT_EQ(StripFieldMarkers("a ## b"), "a ## b") << "no underscore: the marker stays";
  // In "##01_2_1" the underscore at offset 4 is too early, so the one at offset 6 ends the marker
  // and leaves 1. In "##01_13_2" the end is at offset 7 and leaves 2.
  EXPECT_EQ(StripFieldMarkers("##01_2_1 and ##01_13_2"), "1 and 2");
  // The underscore that ends a marker is six or more characters after it: an
  // earlier one is text, not the marker's end.
  EXPECT_EQ(StripFieldMarkers("A ##abc_def_x end"), "A x end");
}

TEST(LatexReportText, SpecialsAndArrows) {
  // Each line of the report ends in \newline, since LaTeX would otherwise run the lines together.
  // Arrows and Greek names are marked up here, unlike in key-variable comments.
  TLatexTranslator t{TLatexNames{}};
  WriteReportSection(t, "Cost: $5 & 10%\r\n");
  EXPECT_EQ(t.Output, "\\subsection*{Report}\nCost: \\$5 \\& 10\\%\\newline\n\n\n");
  TLatexTranslator a{TLatexNames{}};
  WriteReportSection(a, "a -> b <-> c < d {e} eta_c\r\n");
  EXPECT_NE(a.Output.find("a $\\rightarrow$ b $\\leftrightarrow$ c \\textless{} d \\{e\\} $\\eta_{c}$\\newline"),
            std::string::npos)
      << a.Output;
  TLatexTranslator e{TLatexNames{}};
  WriteReportSection(e, "");
  EXPECT_EQ(e.Output, "") << "an empty report writes nothing, not even its heading";
}

// Without a writer of its picture (a batch run has no diagram window) a
// document that has a diagram gets a note in its place, one without gets
// nothing.
TEST(LatexDiagram, ADocumentWithADiagramGetsANoteInItsPlace) {
  const std::string note = "\\noindent\\textit{The diagram of this document is left out of this report.}";
  TLatexWorkspaceSections sections(TLatexSectionChoices{}, "report.tex");
  TLatexReportOptions o;
  o.IncludeDiagram = 1;
  // Diagram() returns a model shared by the whole program. It is cleared before the first report
  // so an earlier test cannot affect the result, and again at the end so that no later test sees
  // the added text.
  Diagram().Clear();
  const std::string without = LatexReportText(o, "", TLatexNames{}, sections);
  // One default text is enough for the document to count as having a diagram.
  Diagram().Texts.emplace_back();
  const std::string with = LatexReportText(o, "", TLatexNames{}, sections);
  Diagram().Clear();
  EXPECT_EQ(without.find("diagram of this document"), std::string::npos);
  const size_t at = with.find(note);
  // An ASSERT, because the comparison below makes no sense without a position. If \begin{document}
  // were absent, its find would return npos, the largest value, and that comparison would fail
  // too.
  ASSERT_NE(at, std::string::npos) << with;
  EXPECT_LT(with.find("\\begin{document}"), at) << "the note stands in the document's body";
}

// Every text of the document that the sections write prints as written:
// string values, units, table names, descriptions, headers and cells, plot
// texts, key-variable comments and the report window's text.
TEST(LatexSections, DocumentTextsNeverReachLatexAsCommands) {
  // One text with a command, a doubled caret, every sign LaTeX reads as its own except the
  // underscore, and an ampersand as the last character, where ProtectSpecials would keep it as a
  // continuation mark.
  const std::string evil = "\\input{secret.txt} ~ ^^5cinput $x & #1 % \\write18{touch p}&";
  TLatexCell str = Cell("s", evil, evil);
  str.IsString = true;
  struct Case {
    std::function<void(TLatexTranslator&)> write;
    const char* why;
    // Zero for all writers but the table. That one has a single data column, so its header, units
    // and value rows each need one separator, three in all.
    size_t cellSeparators = 0;  // the writer's own "&"
  };
  const Case cases[] = {
      {[&](TLatexTranslator& t) { t.Write(LatexVariableCell(t, str)); }, "a string value and its units"},
      {[&](TLatexTranslator& t) { t.Write(LatexVariableCell(t, Cell("x", "2", evil))); }, "units of a number"},
      {[&](TLatexTranslator& t) { t.Write(KeyVariableComment(evil)); }, "a key variable's comment"},
      {[&](TLatexTranslator& t) {
         TLatexTable tab;
         tab.Title = evil;
         tab.Description = evil;
         tab.Rows = 1;
         tab.Columns = {Column(evil, " ", {evil})};
         WriteTableSection(t, tab, 8, TLatexTableStyle{});
       },
       "a table's name, description, header and cell", 3},
      {[&](TLatexTranslator& t) { WritePlotLines(t, evil, evil + "\r\n" + evil, "r_P1.jpg", "5.0in"); },
       "a plot's caption and description"},
      {[&](TLatexTranslator& t) { WriteReportSection(t, evil + "\r\n"); }, "the report window's text"},
  };
  for (const Case& c : cases) {
    TLatexTranslator t{TLatexNames{}};
    c.write(t);
    // The shared check looks for anything LaTeX would carry out; the count after it covers the
    // ampersand, which runs nothing but would shift the columns of a table.
    ExpectInert(t.Output, c.why);
    // An ampersand of the text would start a cell of its own in a table.
    size_t bare = 0;
    // An ampersand with a backslash before it is printed text and is skipped. The test on i keeps
    // the look-back inside the string.
    for (size_t i = 0; i < t.Output.size(); ++i)
      if (t.Output[i] == '&' && (i == 0 || t.Output[i - 1] != '\\')) ++bare;
    EXPECT_EQ(bare, c.cellSeparators) << c.why << "\n" << t.Output;
  }
  TLatexTranslator t{TLatexNames{}};
  t.Write(LatexVariableCell(t, str));
  // The exact form is checked too, so a writer that simply dropped the signs could not pass: every
  // character of the text must still be printed.
  EXPECT_NE(t.Output.find("\\SC{\\textbackslash{}input\\{secret.txt\\} \\textasciitilde{} "
                          "\\textasciicircum{}\\textasciicircum{}5cinput \\$x \\& \\#1 \\% "
                          "\\textbackslash{}write18\\{touch p\\}\\&}"),
            std::string::npos)
      << t.Output;
}

TEST(LatexSections, ImageNamesHoldNoSignOfLatex) {
  // Each of the seven signs becomes an underscore, and the suffix adds its own. After the b come
  // five for }$%^~ and one from "_P1.jpg", six in a row.
  EXPECT_EQ(LatexImageName("/tmp/a{b}$%^~.tex", "_P1.jpg"), "a_b______P1.jpg");
}

}  // namespace
}  // namespace kov
