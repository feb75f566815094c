#include "views/LatexSections.h"

#include <cmath>
#include <filesystem>
#include <string_view>

#include "app/CommandState.h"
#include "app/DocumentFile.h"
#include "app/PrintSelection.h"
#include "core/CodeWords.h"
#include "core/Numbers.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/RichText.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramModel.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/DisplayStyle.h"
#include "views/LatexTextHelpers.h"
#include "views/ReportFields.h"
#include "views/ReportWindowModel.h"
#include "views/SolutionModel.h"
#include "views/ValueText.h"
#include "core/Rounding.h"

namespace kov {

using namespace latex;

namespace {

constexpr char MiddleDot = '\xB7';

// "{" after every caret, closed before the first "/", "-", blank, "*" or
// product dot that follows (or at the end): in "m^2-K" only the 2 is raised.
void BraceExponents(std::string& u) {
  size_t i = 0;
  while (i + 1 < u.size()) {
    if (u[i] != '^') {
      ++i;
      continue;
    }
    u.insert(i + 1, "{");
    // The sign of a negative exponent belongs to it (s^-1 is s^{-1}).
    const size_t from = i + 2 < u.size() && u[i + 2] == '-' ? i + 3 : i + 2;
    size_t e = u.find_first_of(std::string("/- *") + MiddleDot, from);
    if (e == std::string::npos) {
      u += '}';
      break;
    }
    u.insert(e, "}");
    i = e + 1;
  }
}

}  // namespace

// ---- Solution -------------------------------------------------------------------

std::string LatexCellUnits(std::string u, bool colour) {
  if (u.size() > 30) u.resize(30);
  u = SourceText(u);
  if (!TypesettableUnits(u)) {
    // Units that cannot be set as units print as typed.
    u = "\\left[" + PlainUnits(u) + "\\right]";
    return colour ? "\\ {\\color{blue} " + u + "}" : u;
  }
  u = MathSpecials(u);
  // A letter followed by a digit is raised (m2, s-1); a dash between letters
  // is a product (kg-K). A dash that does not start a number is no exponent:
  // "kg-K" is kilogram times kelvin, not kilogram to the power of kelvin.
  // The walk goes on to the end of the grown text: in "m2-K" the dash
  // after the inserted caret is still a product.
  for (size_t p = 0; p + 1 < u.size(); ++p) {
    const char c1 = Up(u[p]), c2 = Up(u[p + 1]);
    const bool dashNumber = c2 == '-' && p + 2 < u.size() && IsDigit(u[p + 2]);
    if (IsLetter(c1) && (IsDigit(c2) || dashNumber))
      u.insert(p + 1, "^");
    else if (c1 == '-' && IsLetter(c2))
      u[p] = MiddleDot;
  }
  BraceExponents(u);
  ReplaceChar(u, '*', std::string(1, MiddleDot));
  ReplaceChar(u, MiddleDot, " \\! \\cdot \\!");
  if (!u.empty()) {
    u = "\\left[" + u + "\\right]";
    if (colour) u = "\\ {\\color{blue} " + u + "}";
  }
  ReplaceAllCI(u, "ohm", "\\Omega");
  ReplaceAll(u, "-", " \\mbox{-} ");
  return u;
}

std::string LatexVariableCell(const TLatexTranslator& t, const TLatexCell& c) {
  const TStyleDigits d = DecodeDisplayStyle(std::abs(c.StyleCode));
  std::string name = c.Name.substr(0, 30);
  ReplaceChar(name, '\\', "/");
  t.TableNameText(name);
  TLatexTranslator::TrimTrailingBlanks(name);
  std::string value = c.ValueText;
  if (value.empty())
    value = c.IsString ? GetStringConstant(RoundHalfAwayToInt(c.Value))
                       : FormatNumber(c.Value, c.Format);
  if (c.IsString && value.find("//") != std::string::npos) {
    // A string with "//" in it is set as a name is: its blanks are kept as
    // spaces, its "_" parts are its subscripts, and nothing of it is a command.
    ReplaceChar(value, '\\', "/");
    t.TableNameText(value);
  } else if (c.IsString) {
    // A string prints as written.
    value = "\\SC{" + LiteralText(value) + "}";
  } else if (value.find("//") != std::string::npos) {
    ReplaceChar(value, '\\', "/");
    value = MathLiteral(value);
  } else {
    value = MathSpecials(value);
  }
  value += c.PlusMinus;
  if (!c.IsString) t.NumberExponents(value, true);
  if (t.ColourOutput && d.TextColor != 0)
    value = "{\\color{" + TextColourName(d.TextColor) + "}" + value + "}";
  const std::string units = LatexCellUnits(c.Units, t.ColourOutput);
  const int b = t.ColourOutput ? d.BackColor : 0;
  const std::string box = b != 0 ? "\\colorbox{" + BackColourName(b) + "}{" : "";
  const std::string close = b != 0 ? "}" : "";
  std::string prefix, suffix;
  switch (d.Highlight) {
    case hlUnderline: prefix = "$\\underline{", suffix = "}$"; break;
    case hlBold: prefix = "$\\bf{", suffix = "}$"; break;
    case hlBox: prefix = "\\fbox{$", suffix = "$}"; break;
    default: prefix = "${", suffix = "}$";
  }
  return box + prefix + name + "=" + value + " \\rm" + units + suffix + close;
}

namespace {

void TableFrame(TLatexTranslator& t, const std::string& heading, const std::string& spacing,
                int n) {
  if (!heading.empty()) {
    t.WriteLn("\\subsubsection*{" + heading + "}");
    t.WriteLn(spacing);
  }
  t.WriteLn("\\setlength\\LTleft{0pt}");
  t.WriteLn("\\setlength\\LTright{0pt}");
  t.WriteLn("\\begin{longtable}{" + std::string(static_cast<size_t>(n), 'l') + "}");
}

}  // namespace

void WriteCellTable(TLatexTranslator& t, const std::string& heading, const std::string& spacing,
                    int n, const std::vector<std::optional<TLatexCell>>& entries) {
  n = std::clamp(n, 1, 8);
  TableFrame(t, heading, spacing, n);
  int inRow = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i]) continue;
    t.Write(LatexVariableCell(t, *entries[i]));
    const bool last = i + 1 == entries.size();
    if (++inRow == n && !last) {
      t.WriteLn(" \\\\");
      inRow = 0;
    } else if (!last) {
      t.WriteLn(" & ");
    }
  }
  t.WriteLn("\\end{longtable}");
}

std::string KeyVariableComment(const std::string& comment, char listSeparator) {
  // "|" starts a new row; a word's "_" parts are its subscript.
  TMarkUp m;
  m.ListSeparator = listSeparator;
  m.SubscriptsOnly = true;
  std::string r;
  size_t from = 0;
  for (;;) {
    const size_t bar = comment.find('|', from);
    r += MarkedText(comment.substr(from, bar == std::string::npos ? std::string::npos : bar - from), m);
    if (bar == std::string::npos) return r;
    r += "\\\\ & ";
    from = bar + 1;
  }
}

void WriteKeyVariablesTable(TLatexTranslator& t,
                            const std::vector<std::pair<TLatexCell, std::string>>& keys) {
  TableFrame(t, "Key Variables", "\\vspace{-0.18 in}", 2);
  for (const auto& [cell, comment] : keys) {
    if (cell.StyleCode == 0 || (!cell.Name.empty() && cell.Name[0] == '@')) continue;
    t.Write(LatexVariableCell(t, cell));
    t.WriteLn(" & ");
    t.Write(KeyVariableComment(comment, t.Names().ListSeparator));
    t.WriteLn(" \\\\");
  }
  t.WriteLn("\\end{longtable}");
}

void WriteUncertaintyTable(TLatexTranslator& t, const std::vector<TLatexUncertaintyEntry>& entries) {
  t.WriteLn("\\subsubsection*{Uncertainty Analysis}");
  t.WriteLn("\\vspace{-0.2in}");
  t.WriteLn("\\setlength\\LTleft{0pt}");
  t.WriteLn("\\setlength\\LTright{0pt}");
  t.WriteLn("\\begin{longtable}{lll}");
  t.WriteLn("Variable+Uncertainty & \\hspace{0.5in} Partial Derivative & \\hspace{0.5in} \\% of "
            "Uncertainty \\\\");
  for (const TLatexUncertaintyEntry& e : entries) {
    t.Write(LatexVariableCell(t, e.Calculated));
    t.WriteLn(" \\\\");
    for (const TLatexUncertaintyRow& m : e.Rows) {
      t.Write(LatexVariableCell(t, m.Measured));
      t.WriteLn(" & ");
      t.WriteLn("\\hspace{0.5in}");
      std::string c = e.Calculated.Name, v = m.Measured.Name;
      t.TableNameText(c);
      t.TableNameText(v);
      TLatexTranslator::TrimTrailingBlanks(c);
      TLatexTranslator::TrimTrailingBlanks(v);
      std::string partial = FormatNumber(m.Partial, m.Measured.Format);
      t.DecimalCommas(partial);
      t.Write("${{\\partial} " + c + " / {\\partial }" + v + " = " + partial + " \\rm}$ & ");
      t.WriteLn("\\hspace{0.5in}");
      const Extended share = std::fabs(e.Uncertainty) > 0
                                 ? (m.Partial * m.Uncertainty) * (m.Partial * m.Uncertainty) /
                                       (e.Uncertainty * e.Uncertainty) * 100
                                 : 0;
      t.Write(FormatNumber(share, MakeFormat(fkFixed, 2)) + " \\%");
      t.WriteLn(" \\\\");
    }
  }
  t.WriteLn("\\end{longtable}");
}

// ---- Tables -----------------------------------------------------------------------

namespace {

std::string HeaderName(const TLatexTranslator& t, const std::string& header) {
  std::string name = header.substr(0, header.find('\r'));
  TLatexTranslator::TrimTrailingBlanks(name);
  t.TableNameText(name);
  return "$" + name + "$";
}

// U holds the units already escaped (see TableOf); units set as typed are
// left as they are.
std::string UnitsCell(std::string u, bool asTyped) {
  if (asTyped) return "$\\rm " + u + "$";
  ReplaceAllCI(u, "ohm", "\\Omega");
  if (u.find_first_not_of(' ') != std::string::npos) ReplaceAll(u, "-", " \\mbox{-} ");
  return "$\\rm " + u + "$";
}

std::string StyledCell(const TLatexTranslator& t, std::string text, bool input,
                       const TLatexTableStyle& s) {
  const int style = input ? s.EnteredStyle : s.CalculatedStyle;
  if (style == 1) text = "\\bf " + text + " \\rm";
  if (style == 2) text = "\\it " + text + " \\rm";
  if (t.ColourOutput)
    text = "{\\color{" + TextColourName(input ? s.EnteredColour : s.CalculatedColour) + "} " +
           text + "}";
  return text;
}

void TableBlock(TLatexTranslator& t, const TLatexTable& tab, int n, int first, int last,
                const TLatexTableStyle& style) {
  const int count = std::min(n, last - first + 1);
  t.WriteLn("\\setlength\\LTleft{0pt}");
  t.WriteLn("\\setlength\\LTright{0pt}");
  t.WriteLn("\\begin{longtable}{c|" + std::string(static_cast<size_t>(count), 'c') + "}");
  int j = 0;
  auto separator = [&] {
    if (++j < count) {
      t.Write(" & ");
    } else {
      t.WriteLn(" \\\\");
      j = 0;
    }
  };
  t.Write(tab.Kind == tkParametric ? "Run & " : "Row & ");
  for (int c = first; c <= last; ++c) {
    t.Write(HeaderName(t, tab.Columns[static_cast<size_t>(c - 1)].Header));
    separator();
  }
  t.Write(" & ");
  for (int c = first; c <= last; ++c) {
    const TLatexTableColumn& col = tab.Columns[static_cast<size_t>(c - 1)];
    t.Write(UnitsCell(col.UnitsText, col.UnitsAsTyped));
    separator();
  }
  t.WriteLn("\\cline{1-" + std::to_string(count + 1) + "}");
  const int rows = tab.Rows + (tab.SumRow ? 1 : 0);
  for (int r = 1; r <= rows; ++r) {
    if (r > tab.Rows)
      t.Write("Sum &");
    else
      t.Write(std::to_string(r + tab.FirstRowLabel - 1) + " & ");
    int k = 0;
    for (int c = first; c <= last; ++c) {
      const TLatexTableColumn& col = tab.Columns[static_cast<size_t>(c - 1)];
      const size_t i = static_cast<size_t>(r - 1);
      std::string text = i < col.Cells.size() ? LiteralText(col.Cells[i]) : " ";
      // A value of an uncertainty table run carries its uncertainty, as
      // the table window shows it.
      if (i < col.PlusMinus.size() && !col.PlusMinus[i].empty() && text != " ")
        text = "${" + text + "\\pm " + col.PlusMinus[i] + "}$";
      t.NumberExponents(text, false);
      if (tab.Kind == tkParametric && r <= tab.Rows)
        text = StyledCell(t, text, i < col.Input.size() && col.Input[i], style);
      if (t.ColourOutput) {
        int colour = i < tab.RowColours.size() ? tab.RowColours[i] : 0;
        if (colour < 1) colour = col.CellColour;
        if (colour > 0) text = "\\colorbox{" + CellColourName(colour) + "}{" + text + "}";
      }
      t.Write(text);
      if (++k == count) {
        if (r != rows) t.WriteLn(" \\\\");
        k = 0;
      } else {
        t.Write(" & ");
      }
    }
  }
  t.WriteLn("");
  t.WriteLn("\\end{longtable}");
}

}  // namespace

void WriteTableSection(TLatexTranslator& t, const TLatexTable& tab, int n,
                       const TLatexTableStyle& style) {
  n = std::clamp(n, 1, 20);
  std::string title = tab.Title;
  TLatexTranslator::CaptionText(title);
  t.WriteLn("\\subsection*{" + title + "}");
  if (!tab.Description.empty()) {
    t.WriteLn(LiteralText(tab.Description));
    t.WriteLn("\\newline");
  }
  const int cols = static_cast<int>(tab.Columns.size());
  // A table without columns has nothing to set out: its heading stays alone
  // rather than opening a long table that nothing closes.
  for (int first = 1; first <= cols; first += n)
    TableBlock(t, tab, n, first, std::min(first + n - 1, cols), style);
}

// ---- Plots and report text ---------------------------------------------------------

std::string LatexImageName(const std::string& latexFile, const std::string& suffix) {
  // Only the last extension goes ("a.b.tex" gives "a_b"). The name is made
  // in the report's own text, which is written out as UTF-8: the picture
  // is stored under that same UTF-8 form (LatexImagePath), so that the file
  // and the name in the report are one.
  std::string name = FileNameText(std::filesystem::path(latexFile).stem().string());
  ReplaceAll(name, ".", "_");
  name += suffix;
  std::erase_if(name, [](char c) { return c == '-' || c == ' ' || c == '#'; });
  // The name goes into the LaTeX text: a sign LaTeX reads as its own
  // becomes "_", and so does a character the text could not hold ("?").
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\\{}$&%^~\"'`?").find(c) != std::string_view::npos) c = '_';
  return name;
}

std::string LatexImagePath(const std::string& latexFile, const std::string& imageName) {
  // The picture's name is the report's text: the file system's name of it
  // joins the report's folder.
  return (std::filesystem::path(latexFile).parent_path() / TextFileName(imageName)).string();
}

void WritePlotLines(TLatexTranslator& t, const std::string& caption, const std::string& description,
                    const std::string& imageName, const std::string& width) {
  std::string c = caption.substr(0, 255);
  TLatexTranslator::CaptionText(c);
  t.WriteLn("\\subsection*{" + c + "}");
  if (!description.empty()) {
    std::string d;
    for (size_t from = 0;;) {
      const size_t lineEnd = description.find("\r\n", from);
      d += LiteralText(description.substr(from, lineEnd == std::string::npos ? std::string::npos : lineEnd - from));
      if (lineEnd == std::string::npos) break;
      d += " \\newline ";
      from = lineEnd + 2;
    }
    t.WriteLn(d);
    t.WriteLn("\\newline");
  }
  std::string image = imageName;
  ReplaceChar(image, '\\', "/");
  t.WriteLn("{\\centerline{\\includegraphics[width=" + width + ",keepaspectratio]{" + image + "}}}");
}

std::string StripFieldMarkers(std::string line) {
  size_t from = 0;
  for (;;) {
    const size_t p = line.find("##", from);
    if (p == std::string::npos) break;
    if (p + 2 < line.size() && line[p + 2] == '9') {
      line.erase(p, 4);
      from = p;
      continue;
    }
    // A field's start marker is "##0", its kind, "_", its variable's number
    // and "_": the underscore that ends it is six or more characters on.
    const size_t u = line.find('_', p + 6);
    if (u == std::string::npos) {
      from = p + 2;
      continue;
    }
    line.erase(p, u - p + 1);
    from = p;
  }
  return line;
}

void WriteReportSection(TLatexTranslator& t, const std::string& text) {
  if (text.empty()) return;
  t.WriteLn("\\subsection*{Report}");
  // The report's text gets the mark-up of free text; its line ends break
  // the line and its tabs are wide spaces.
  TMarkUp m;
  m.ListSeparator = t.Names().ListSeparator;
  m.Own = {{'\r', "\\newline"}, {'\n', "\n"}, {'\t', "\\hspace{0.20in}"}, {'\xB1', "$\\pm$"}};
  t.WriteLn(MarkedText(text, m));
  t.WriteLn("");
}

// ---- The open problem ----------------------------------------------------------------

namespace {

TLatexCell CellOfVariable(const TVariableRec& v, const std::string& name) {
  TLatexCell c;
  c.Name = name;
  c.StyleCode = v.DisplayStyle;
  c.IsString = v.IsString != 0;
  c.Units = v.Units;
  c.Format = v.Format;
  c.Value = v.Value;
  return c;
}

TVariableRec* MainVar(int n) {
  return Workspace.MainProblem ? Workspace.MainProblem->Var(n) : nullptr;
}

}  // namespace

std::vector<std::optional<TLatexCell>> ProblemCells(const TProblemRec* p) {
  std::vector<std::optional<TLatexCell>> cells;
  if (!p) return cells;
  for (int k = 1; k <= p->Model.DisplayCount && k < static_cast<int>(p->Model.DisplayList.size()); ++k) {
    const TVariableRec* v = p->Var(p->Model.DisplayList[static_cast<size_t>(k)]);
    if (!v || v->DisplayStyle == 0 || (!v->Name.empty() && v->Name[0] == '@') ||
        (Settings.Preferences.UseArrayWindow && v->Name.find('[') != std::string::npos)) {
      cells.emplace_back();
      continue;
    }
    if (p->Model.ComplexMode && !v->IsString) {
      // A complex value is reported whole, as the Solution window shows it.
      std::string name = v->Name, value;
      if (!ComplexVariableLine(p, p->Model.DisplayList[static_cast<size_t>(k)], name, value)) {
        cells.emplace_back();
        continue;
      }
      TLatexCell c = CellOfVariable(*v, name);
      c.ValueText = TrimText(value);
      cells.emplace_back(std::move(c));
      continue;
    }
    cells.emplace_back(CellOfVariable(*v, v->Name));
  }
  return cells;
}

std::vector<std::optional<TLatexCell>> MainProgramCells() { return ProblemCells(Workspace.MainProblem); }

std::string SolutionHeading(std::string title) { return LiteralText(title); }

namespace {

TProblemRec* ProblemAt(int index) {
  const auto& list = Workspace.ProblemList;
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
}

// The main program's copies of the variables of call CallNo of Module
// ModuleNo, in the display order ("@" + module + "\" + call + "." + name).
std::vector<std::optional<TLatexCell>> ModuleCallCells(int moduleNo, int callNo, bool& any) {
  std::vector<std::optional<TLatexCell>> cells;
  any = false;
  const TProblemRec* m = Workspace.MainProblem;
  if (!m) return cells;
  for (int k = 1; k <= m->Model.DisplayCount && k < static_cast<int>(m->Model.DisplayList.size()); ++k) {
    const TVariableRec* v = m->Var(m->Model.DisplayList[static_cast<size_t>(k)]);
    // Every entry of the display list counts for the separators, so the
    // last cell of a call is followed by one unless it ends the list.
    if (!v || v->Name.empty() || v->Name[0] != '@') {
      cells.emplace_back();
      continue;
    }
    std::string local = v->Name;
    int p = 0, c = 0;
    SplitModuleLocalName(local, p, c);
    if (p != moduleNo || c != callNo) {
      cells.emplace_back();
      continue;
    }
    any = true;
    cells.emplace_back(CellOfVariable(*v, local));
  }
  return cells;
}

void ModuleTables(TLatexTranslator& t, int moduleNo, int n) {
  const TProblemRec* p = ProblemAt(moduleNo);
  if (!p) return;
  for (int call = 1;; ++call) {
    bool any = false;
    const std::vector<std::optional<TLatexCell>> cells = ModuleCallCells(moduleNo, call, any);
    if (!any) break;
    std::string title = ("Variables in Module " + p->Model.Name).substr(0, 50) + ":" + std::to_string(call);
    // A call beyond the remembered call texts has no text to show.
    if (static_cast<size_t>(call) <= p->Model.CallTexts.size())
      title += "  (" + p->Model.CallTexts[static_cast<size_t>(call) - 1] + ")";
    WriteCellTable(t, SolutionHeading(title), "\\vspace{-0.2in}", n, cells);
  }
}

void RoutineVariablesTable(TLatexTranslator& t, int r, int n) {
  const TRoutineRec* rec = Routine(r);
  if (!rec) return;
  std::vector<std::optional<TLatexCell>> cells;
  // The locals the compiler made for itself are no variables of the user's.
  const std::vector<bool> made = CompilerMadeLocals(*rec);
  for (size_t i = 0; i < rec->Locals.size(); ++i) {
    if (made[i]) continue;
    const TLocalVarRec& l = rec->Locals[i];
    TLatexCell c;
    c.Name = l.Name;
    c.StyleCode = l.DisplayWord;
    c.IsString = l.IsString != 0;
    c.Units = l.Units;
    c.Format = l.Format;
    c.Value = l.Value;
    cells.emplace_back(c);
  }
  const std::string title =
      std::string("Variables in ") + (rec->IsProcedure() ? "Procedure " : "Function ") + rec->Name;
  WriteCellTable(t, SolutionHeading(title), "\\vspace{-0.2in}", n, cells);
}

// The measured index (1-based) of variable VarNo, 0 when it is not measured.
int MeasuredIndex(int varNo) {
  const TUncertaintySettings& u = Workspace.UncertaintySettings;
  const int count = std::clamp<int>(u.MeasCount, 0, MaxUncertainMeasured);
  for (int m = 1; m <= count; ++m)
    if (u.MeasVars[static_cast<size_t>(m)] == varNo) return m;
  return 0;
}

// After the last run of an uncertainty table in which an integral over the
// table took part, a calculated variable's cell also names the uncertainty
// of its integral: the sum cell's uncertainty of the first column of the
// parametric table that holds the variable. None without such a column or
// when that column has no uncertainty.
std::string IntegralUncertaintyNote(int varNo) {
  const TVariableRec* v = Workspace.MainProblem ? Workspace.MainProblem->Var(varNo) : nullptr;
  Extended u = 0;
  if (!v || MeasuredIndex(varNo) != 0 || !IntegralUncertainty(varNo, u)) return "";
  return "\\I ( \\pm " + FormatNumber(u, v->Format) + "\\K{integral})";
}

}  // namespace

std::string PlusMinusText(int varNo, Extended& uncertainty) {
  uncertainty = 0;
  const TProblemRec* m = Workspace.MainProblem;
  if (!Run.UncertaintyMode || !m || varNo < 1 || varNo > m->Model.VariableCount) return "";
  const TVariableRec* v = m->Var(varNo);
  if (!v || v->IsString) return "";
  uncertainty = v->Uncertainty;
  // A measured variable whose uncertainty another variable holds takes that
  // variable's value, as the propagation did and the Solution window shows.
  const TUncertaintySettings& u = Workspace.UncertaintySettings;
  if (const int j = MeasuredIndex(varNo); j > 0)
    if (const int source = u.UncertSource[static_cast<size_t>(j)]; source > 0)
      if (const TVariableRec* s = m->Var(source))
        uncertainty = s->Value == BlankValue ? 0 : s->Value;
  if (v->RelativeUncertainty) uncertainty *= v->Value;
  return "\\pm " + FormatNumber(uncertainty, v->Format) + IntegralUncertaintyNote(varNo);
}

std::vector<TLatexUncertaintyEntry> WorkspaceUncertaintyEntries() {
  std::vector<TLatexUncertaintyEntry> entries;
  const TProblemRec* main = Workspace.MainProblem;
  if (!main) return entries;
  const TUncertaintySettings& u = Workspace.UncertaintySettings;
  const int calculated = std::clamp<int>(u.CalcCount, 0, MaxUncertainCalculated);
  for (int k = 1; k <= calculated; ++k) {
    const int ci = u.CalcVars[static_cast<size_t>(k)];
    const TVariableRec* cv = main->Var(ci);
    if (!cv) continue;
    TLatexUncertaintyEntry e;
    e.Calculated = CellOfVariable(*cv, cv->Name);
    Extended ignored = 0;
    e.Calculated.PlusMinus = PlusMinusText(ci, ignored);
    e.Uncertainty = cv->Uncertainty;
    for (int d = 1; d <= main->Model.DisplayCount && d < static_cast<int>(main->Model.DisplayList.size()); ++d) {
      const int vi = main->Model.DisplayList[static_cast<size_t>(d)];
      const int mi = MeasuredIndex(vi);
      const TVariableRec* mv = main->Var(vi);
      if (mi < 1 || !mv) continue;
      TLatexUncertaintyRow row;
      row.Measured = CellOfVariable(*mv, mv->Name);
      row.Measured.PlusMinus = PlusMinusText(vi, row.Uncertainty);
      row.Partial = u.Derivatives[static_cast<size_t>(k - 1)][static_cast<size_t>(mi - 1)];
      e.Rows.push_back(row);
    }
    entries.push_back(e);
  }
  return entries;
}

void WriteSolutionSection(TLatexTranslator& t, int n, const std::vector<TSolutionTab>& tabs,
                          const std::vector<bool>& chosen) {
  t.WriteLn("\\subsection*{Solution}");
  if (tabs.size() < 2) {
    WriteCellTable(t, "", "", n, MainProgramCells());
    return;
  }
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (!chosen.empty() && (i >= chosen.size() || !chosen[i])) continue;
    const int kind = tabs[i].Number;
    if (kind == 0) {
      WriteCellTable(t, "Variables in Main program", "\\vspace{-0.18 in}", n, MainProgramCells());
    } else if (kind == KeyVariablesTab) {
      std::vector<std::pair<TLatexCell, std::string>> keys;
      for (int k = 1; k <= Workspace.KeyVariableCount; ++k) {
        const int v = Workspace.KeyVariableOrder[static_cast<size_t>(k)];
        const TVariableRec* var = MainVar(v);
        if (!var) continue;
        const std::string comment = static_cast<size_t>(v) < Workspace.VariableComments.size()
                                        ? Workspace.VariableComments[static_cast<size_t>(v)]
                                        : std::string();
        keys.emplace_back(CellOfVariable(*var, var->Name), comment);
      }
      WriteKeyVariablesTable(t, keys);
    } else if (kind == UncertaintyResultsTab) {
      WriteUncertaintyTable(t, WorkspaceUncertaintyEntries());
    } else if (kind > 0) {
      const TProblemRec* p = ProblemAt(kind);
      if (!p) continue;
      if (p->Model.IsSubprogram)
        WriteCellTable(t, SolutionHeading(("Variables in Subprogram " + p->Model.Name).substr(0, 54)),
                       "\\vspace{-0.18 in}", n, ProblemCells(p));
      else
        ModuleTables(t, kind, n);
    } else if (const TRoutineRec* r = Routine(-kind); r && !r->LibraryRoutine && r->Used) {
      RoutineVariablesTable(t, -kind, n);
    }
  }
}

void TLatexWorkspaceSections::Solution(TLatexTranslator& t) {
  // The key variables as the Solution window lists them (a batch run has no
  // window that would have ordered them).
  RebuildKeyVariableOrder();
  // The Solution window shows its pages only with local variables shown or
  // after an uncertainty propagation; without them it lists the main
  // program alone, and so does the report.
  std::vector<TSolutionTab> tabs = BuildSolutionTabs();
  if (!ShowLocalVariables() && !Run.UncertaintyMode && tabs.size() > 1) tabs.resize(1);
  WriteSolutionSection(t, choices_.SolutionColumns, tabs, choices_.SolutionChosen);
}

namespace {

// The text of one cell of column C in row R (1-based) of a table of the
// given kind, and whether the user typed it.
// The values of a column: those it shows, or for an integral table kept per
// run those of run page Run (0-based).
const std::vector<Extended>& ColumnValues(const TTableColumn& c, int run) {
  return run >= 0 && static_cast<size_t>(run) < c.RunData.size() ? c.RunData[static_cast<size_t>(run)].Values
                                                                  : c.Values;
}

std::string CellText(int kind, const TTableColumn& c, int r, bool& input, int run) {
  input = false;
  const size_t i = static_cast<size_t>(r);
  const std::vector<Extended>& values = ColumnValues(c, run);
  if (i >= values.size()) return " ";
  const Extended v = values[i];
  if (v >= CellValueLimit) return " ";
  TDisplayFormat f = c.Format;
  if (kind == tkParametric || kind == tkIntegral)
    if (const TVariableRec* var = MainVar(c.VarIndex)) f = var->Format;
  std::string text = c.IsString ? GetStringConstant(RoundHalfAwayToInt(v))
                                : FormatNumber(v, f);
  input = kind == tkParametric && i < c.InputFlags.size() && c.InputFlags[i] == 1;
  return text;
}

// A table column's units for the units row.
std::string TableUnits(const std::string& u) { return TypesettableUnits(u) ? MathSpecials(u) : PlainUnits(u); }

// The uncertainty of row R (1-based; the row after Rows is the sum row) of a
// parametric column after an uncertainty table run, in the format of its
// variable; empty when the column has none.
std::string CellUncertainty(const TTableColumn& c, int r, int rows) {
  if (c.UncertPos < 0 || c.Uncerts.empty()) return "";
  const size_t i = static_cast<size_t>(r);
  const Extended u = r == rows + 1 ? c.SumUncert : i < c.Uncerts.size() ? c.Uncerts[i] : BlankValue;
  if (u == BlankValue) return "";
  const TVariableRec* v = MainVar(c.VarIndex);
  return FormatNumber(u, v ? v->Format : c.Format);
}

TLatexTable TableOf(int kind, const TTableColumn* head, int rows, const std::string& title,
                    const std::string& description, const std::vector<TTableRowInfo>& rowInfo,
                    int run = -1, bool showUncertainty = false) {
  TLatexTable tab;
  tab.Kind = kind;
  tab.Title = title;
  tab.Description = description;
  tab.Rows = std::max(rows, 0);
  tab.SumRow = kind == tkParametric && Settings.Preferences.TableSumRow;
  tab.FirstRowLabel = kind == tkArrays ? Tables.ArraysFirstRow : 1;
  for (const TTableRowInfo& ri : rowInfo) tab.RowColours.push_back(ri.Color);
  if (!tab.RowColours.empty()) tab.RowColours.erase(tab.RowColours.begin());  // [0] unused
  for (const TTableColumn* c = head; c; c = c->Next.get()) {
    TLatexTableColumn col;
    col.Header = c->Header;
    if (kind == tkParametric || kind == tkIntegral) {
      const TVariableRec* v = MainVar(c->VarIndex);
      if (col.Header.empty() && v) col.Header = v->Name;
      const std::string u = v ? Trim(SourceText(v->Units)) : std::string();
      col.UnitsAsTyped = !TypesettableUnits(u);
      col.UnitsText = u.empty() ? "" : "{\\color{blue} \\left[" + TableUnits(u) + "\\right]}";
    } else {
      const size_t cr = c->Header.find('\r');
      if (cr == std::string::npos) {
        col.UnitsText = " ";
      } else {
        std::string inner = SourceText(c->Header.substr(cr + 1));
        inner = inner.size() >= 2 ? inner.substr(1, inner.size() - 2) : std::string();
        col.UnitsAsTyped = !TypesettableUnits(inner);
        col.UnitsText = "{\\color{blue} \\left[" + TableUnits(inner) + "\\right]}";
      }
      const TVariableRec* av = kind == tkArrays ? MainVar(c->ArrayVar) : nullptr;
      if (av && av->AutoUnits && !av->Units.empty()) {
        const std::string u = SourceText(av->Units);
        col.UnitsAsTyped = !TypesettableUnits(u);
        col.UnitsText = "{\\color{purple} \\left[" + TableUnits(u) + "\\right]}";
      }
    }
    col.CellColour = c->BackColor;
    const int all = tab.Rows + (tab.SumRow ? 1 : 0);
    for (int r = 1; r <= all; ++r) {
      bool input = false;
      col.Cells.push_back(CellText(kind, *c, r, input, run));
      col.Input.push_back(input ? 1 : 0);
      col.PlusMinus.push_back(showUncertainty ? CellUncertainty(*c, r, tab.Rows) : std::string());
    }
    tab.Columns.push_back(std::move(col));
  }
  return tab;
}

}  // namespace

std::vector<TLatexTable> WorkspaceTables(int kind, const std::vector<bool>& chosen) {
  std::vector<TLatexTable> out;
  TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
  if (!form) return out;
  if (kind == tkParametric || kind == tkLookup) {
    const auto& list = Tables.TableLists[static_cast<size_t>(kind)];
    for (size_t i = 0; i < list.size(); ++i) {
      if (!chosen.empty() && (i >= chosen.size() || !chosen[i])) continue;
      const TTableRec& rec = *list[i];
      const int no = static_cast<int>(i) + 1;
      const bool current = form->TableNo == no;
      // The parametric table shows the uncertainties of an uncertainty table run.
      const bool uncertain = kind == tkParametric && (current ? form->ShowUncert : rec.ShowUncert) != 0;
      out.push_back(TableOf(kind, form->TableColumns(no), form->TableRowCount(no), rec.Name,
                            rec.Description, current ? form->RowInfo : rec.RowInfo, -1, uncertain));
    }
  } else if (kind == tkIntegral && IntegralRunPages() > 1) {
    // One table per run of the parametric table: each chosen run page is
    // written from the values kept for it, without switching the window.
    const std::vector<std::string> captions = IntegralRunCaptions();
    for (int page = 0; page < IntegralRunPages() && static_cast<size_t>(page) < MaxIntegralPrintFlags; ++page) {
      const size_t i = static_cast<size_t>(page);
      if (!chosen.empty() && (i >= chosen.size() || !chosen[i])) continue;
      int rows = 0;
      for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get())
        if (i < c->RunData.size()) {
          // A run's block holds its rows, the sum cell and one more.
          rows = std::max(0, static_cast<int>(c->RunData[i].Values.size()) - 2);
          break;
        }
      out.push_back(TableOf(kind, form->Columns.get(), rows, "Integral Table: " + captions[i], "",
                            form->RowInfo, page));
    }
  } else {
    out.push_back(TableOf(kind, form->Columns.get(), Tables.TableRows[static_cast<size_t>(kind)],
                          kind == tkArrays ? "Arrays" : "Integral Table", "", form->RowInfo));
  }
  return out;
}

int IntegralRunPages() {
  const TTableForm* form = Tables.TableForms[tkIntegral].get();
  if (!form) return 0;
  size_t pages = 0;
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) pages = std::max(pages, c->RunData.size());
  return static_cast<int>(pages);
}

std::vector<std::string> IntegralRunCaptions() {
  std::vector<std::string> captions;
  const int pages = IntegralRunPages();
  const TTableForm* form = Tables.TableForms[tkIntegral].get();
  const auto& named = Commands.SolveTable.IntegralRunTabs;
  for (int p = 0; p < pages; ++p)
    captions.push_back(static_cast<size_t>(p) < named.size()
                           ? named[static_cast<size_t>(p)]
                           : "Run " + std::to_string(p + std::max(1, form ? form->RunTabsFirstRun : 1)));
  return captions;
}

namespace {

TLatexTableStyle TableStyle() {
  TLatexTableStyle s;
  s.EnteredStyle = Settings.Preferences.PrintEnteredHighlight;
  s.CalculatedStyle = Settings.Preferences.PrintCalculatedHighlight;
  s.EnteredColour = Settings.Preferences.EnteredTableColour;
  s.CalculatedColour = Settings.Preferences.CalculatedTableColour;
  return s;
}

void WriteTables(TLatexTranslator& t, int kind, int n, const std::vector<bool>& chosen) {
  for (const TLatexTable& tab : WorkspaceTables(kind, chosen))
    WriteTableSection(t, tab, n, TableStyle());
}

}  // namespace

void TLatexWorkspaceSections::ArraysTable(TLatexTranslator& t) {
  WriteTables(t, tkArrays, choices_.ArrayColumns, {});
}
void TLatexWorkspaceSections::ParametricTables(TLatexTranslator& t) {
  WriteTables(t, tkParametric, choices_.ParametricColumns, choices_.ParametricChosen);
}
void TLatexWorkspaceSections::IntegralTables(TLatexTranslator& t) {
  WriteTables(t, tkIntegral, choices_.IntegralColumns, choices_.IntegralChosen);
}
void TLatexWorkspaceSections::LookupTables(TLatexTranslator& t) {
  WriteTables(t, tkLookup, choices_.LookupColumns, choices_.LookupChosen);
}

namespace {

// Picture output follows two of the preferences (the resolution and colour
// of copies); a report sets them for its own pictures and gives them back.
class TPictureSettingsGuard {
 public:
  TPictureSettingsGuard(bool colour, std::optional<int16_t> resolution)
      : colour_(Settings.Preferences.ColourOutput), resolution_(Settings.Preferences.PictureResolution) {
    Settings.Preferences.ColourOutput = colour ? 1 : 0;
    if (resolution) Settings.Preferences.PictureResolution = *resolution;
  }
  ~TPictureSettingsGuard() {
    Settings.Preferences.ColourOutput = colour_;
    Settings.Preferences.PictureResolution = resolution_;
  }
  TPictureSettingsGuard(const TPictureSettingsGuard&) = delete;
  TPictureSettingsGuard& operator=(const TPictureSettingsGuard&) = delete;

 private:
  uint8_t colour_;
  int16_t resolution_;
};

}  // namespace

std::string LatexPictureWidth(const std::string& text, const std::string& unit, const std::string& otherwise) {
  std::string w = Trim(text);
  // LaTeX reads lengths with a decimal point only.
  ReplaceChar(w, ',', ".");
  bool digit = false;
  int points = 0;
  for (char c : w) {
    if (IsDigit(c))
      digit = true;
    else if (c == '.')
      ++points;
    else
      return otherwise;
  }
  if (!digit || points > 1) return otherwise;
  return w + unit;
}

void WriteDiagramLines(TLatexTranslator& t, const std::string& imageName, const std::string& width) {
  std::string image = imageName;
  ReplaceChar(image, '\\', "/");
  t.WriteLn("\\begin{center}");
  t.WriteLn("{\\includegraphics[width=" + width + ",keepaspectratio]{" + image + "}}");
  t.WriteLn("\\end{center}");
}

void TLatexWorkspaceSections::Diagram(TLatexTranslator& t) {
  if (kov::Diagram().IsEmpty()) return;
  const std::string image = LatexImageName(latexFile_, "_D.jpg");
  const std::string path = LatexImagePath(latexFile_, image);
  bool made = false;
  if (choices_.DiagramPicture) {
    const TPictureSettingsGuard guard(t.ColourOutput != 0, std::nullopt);
    made = choices_.DiagramPicture(path, choices_.JpegQuality);
  }
  // Without its picture the report names no file that is not there.
  if (!made) {
    DiagramLeftOut(t);
    return;
  }
  ImageFiles.push_back(path);
  DiagramImageFile = path;
  WriteDiagramLines(t, image, LatexPictureWidth(choices_.DiagramWidth, choices_.DiagramWidthUnit, "6in"));
}

void TLatexWorkspaceSections::DiagramLeftOut(TLatexTranslator& t) {
  if (kov::Diagram().IsEmpty()) return;
  t.WriteLn("\\noindent\\textit{The diagram of this document is left out of this report.}");
  t.WriteLn("");
  t.WriteLn("\\bigskip");
}

void TLatexWorkspaceSections::Plots(TLatexTranslator& t) {
  if (kov::Plots.Count() == 0) return;
  // The report's pictures are made at 600 dots per inch in the report's colours.
  const TPictureSettingsGuard guard(t.ColourOutput != 0, int16_t{3});
  const std::string width = LatexPictureWidth(choices_.PlotWidth, choices_.PlotWidthUnit, "5.0in");
  for (int n = 1; n <= kov::Plots.Count(); ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    if (!choices_.PlotChosen.empty() && (i >= choices_.PlotChosen.size() || !choices_.PlotChosen[i]))
      continue;
    const TPlotRec* plot = kov::Plots.Plot(n);
    const std::string image = LatexImageName(latexFile_, "_P" + std::to_string(n) + ".jpg");
    const std::string path = LatexImagePath(latexFile_, image);
    // A plot whose picture cannot be made is left out: a report that names
    // a missing picture does not build.
    if (!choices_.PlotPicture || !choices_.PlotPicture(n, path, choices_.JpegQuality)) {
      PicturesNotWritten.emplace_back(n, path);
      continue;
    }
    ImageFiles.push_back(path);
    const std::string description =
        plot->Settings.PrintDescription ? plot->Settings.Description : std::string();
    WritePlotLines(t, plot->PlotName, description, image, width);
  }
}

namespace {

// The report window's text with the values of the last solve in its fields,
// as the window shows them once it is activated: the text between a field's
// markers is made anew from its variable. A field of a variable the problem
// no longer has keeps its text.
std::string WithCurrentFieldValues(std::string s) {
  const TProblemRec* m = Workspace.MainProblem;
  size_t p = 0;
  while ((p = s.find("##0", p)) != std::string::npos) {
    int kind = 0, var = 0;
    if (!ParseFieldStart(s.substr(p, 20), kind, var)) {
      p += 3;
      continue;
    }
    const size_t start = p + FieldStartMarker(kind, var).size();
    const size_t end = s.find(FieldEndMarker, start);
    const TVariableRec* v = m && var >= 1 && var <= m->Model.VariableCount ? m->Var(var) : nullptr;
    if (end == std::string::npos || !v) {
      p = start;
      continue;
    }
    TReportVariable rv;
    rv.Name = v->Name;
    rv.Value = v->Value;
    rv.Units = v->Units;
    rv.Format = v->Format;
    rv.FirstUse = v->FirstUse;
    const std::string text = ReportFieldText(kind, rv).Text;
    s.replace(start, end - start, text);
    p = start + text.size();
  }
  return s;
}

}  // namespace

void TLatexWorkspaceSections::ReportText(TLatexTranslator& t) {
  // What the report window shows now, edits not yet saved included.
  const std::string& stored = ReportTextAsShown();
  std::string plain;
  TRichText rich;
  if (IsRichText(stored) && ParseRichText(stored, rich)) {
    std::string marked;
    for (const TRichRun& run : rich.Runs) marked += run.Text;
    TRichText current;
    current.Append(WithCurrentFieldValues(marked), TRichAttributes{});
    plain = ReportPlainForExport(current);
  } else {
    plain = stored;
  }
  std::string joined;
  size_t start = 0;
  while (start < plain.size()) {
    size_t end = plain.find_first_of("\r\n", start);
    if (end == std::string::npos) end = plain.size();
    joined += StripFieldMarkers(plain.substr(start, end - start)) + "\r\n";
    start = end < plain.size() && plain[end] == '\r' && end + 1 < plain.size() && plain[end + 1] == '\n'
                ? end + 2
                : end + 1;
  }
  if (Trim(joined).empty()) return;
  WriteReportSection(t, joined);
}

}  // namespace kov
