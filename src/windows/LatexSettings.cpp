#include "windows/LatexSettings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/EquationEditor.h"
#include "core/RichText.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "windows/LatexTextHelpers.h"

namespace kov {

using namespace latex;

namespace {

std::string Flag(bool b) { return b ? "1 " : "0 "; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

bool ReadInt(const std::string& text, int& out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  size_t used = 0;
  try {
    const int v = std::stoi(t, &used);
    if (used != t.size()) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

// "5.0 in": the width and its unit (without a blank the whole is the width).
void WidthAndUnit(const std::string& line, std::string& width, std::string& unit) {
  const std::string t = Trim(line);
  const size_t b = t.find(' ');
  if (b == std::string::npos) {
    width = t;
    return;
  }
  width = t.substr(0, b);
  unit = Trim(t.substr(b + 1));
}

}  // namespace

std::vector<std::string> LatexSettingsLines(const TLatexDialogSettings& s) {
  std::vector<std::string> l;
  l.push_back("1   //Version number: do not change");
  l.push_back(s.PdfLatexPath);
  l.push_back(s.LatexFileName);
  l.push_back(s.Title);
  l.push_back(s.DiagramWidth + " " + s.DiagramUnit);
  l.push_back(Flag(s.IncludeEquations) + Flag(s.LineNumbers) + Flag(s.OneEquationPerLine) +
              Flag(s.CommentsSeparate) + Flag(s.LeftJustified));
  l.push_back(std::to_string(s.SolutionTabCount) + " " + std::to_string(s.SolutionColumns));
  l.push_back(Flag(s.IncludeArrays) + std::to_string(s.ArrayColumns));
  l.push_back(std::to_string(s.ParametricColumns));
  l.push_back(std::to_string(s.LookupColumns));
  l.push_back(Flag(s.IncludeIntegralTables) + std::to_string(s.IntegralColumns));
  l.push_back(s.PlotWidth + " " + s.PlotUnit);
  l.push_back(std::to_string(s.FontSize) + " " + Flag(s.Colour) + Flag(s.NumberPages) +
              std::to_string(s.JpegQuality));
  l.push_back(s.PageUnit + " " + s.TextWidth + " " + s.TextHeight + " " + s.LeftMargin + " " +
              s.TopMargin + (s.Landscape ? " L" : ""));
  l.push_back(Flag(s.MakePdf) + Flag(s.ShowPdf) + Flag(s.DeleteTexFiles));
  return l;
}

void ApplyLatexSettingsLines(const std::vector<std::string>& lines, TLatexDialogSettings& s,
                             char decimalSeparator) {
  auto line = [&](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
  if (lines.size() >= 2) s.PdfLatexPath = Trim(line(2));
  if (lines.size() >= 4 && line(3) == s.LatexFileName) s.Title = line(4);
  if (lines.size() >= 5 && !Trim(line(5)).empty()) WidthAndUnit(line(5), s.DiagramWidth, s.DiagramUnit);
  if (lines.size() >= 6) {
    const std::vector<std::string> f = Words(line(6));
    auto flag = [&](size_t i, bool& b) {
      if (i < f.size()) b = f[i] == "1";
    };
    if (!f.empty() && f[0] == "0") s.IncludeEquations = false;
    flag(1, s.LineNumbers);
    flag(2, s.OneEquationPerLine);
    flag(3, s.CommentsSeparate);
    flag(4, s.LeftJustified);
  }
  int v = 0;
  if (lines.size() >= 7) {
    const std::vector<std::string> w = Words(line(7));
    if (w.size() >= 2 && ReadInt(w[1], v)) s.SolutionColumns = std::clamp(v, 1, 8);
  }
  if (lines.size() >= 8) {
    const std::vector<std::string> w = Words(line(8));
    if (!w.empty()) s.IncludeArrays = s.IncludeArrays && w[0] == "1";
    if (w.size() >= 2 && ReadInt(w[1], v)) s.ArrayColumns = std::clamp(v, 1, 20);
  }
  if (lines.size() >= 9 && ReadInt(line(9), v)) s.ParametricColumns = std::clamp(v, 1, 20);
  if (lines.size() >= 10 && ReadInt(line(10), v)) s.LookupColumns = std::clamp(v, 1, 20);
  if (lines.size() >= 11) {
    const std::vector<std::string> w = Words(line(11));
    if (w.size() >= 2 && ReadInt(w[1], v)) s.IntegralColumns = std::clamp(v, 1, 20);
  }
  if (lines.size() >= 12 && !Trim(line(12)).empty()) WidthAndUnit(line(12), s.PlotWidth, s.PlotUnit);
  if (lines.size() >= 13) {
    const std::vector<std::string> w = Words(line(13));
    if (!w.empty() && ReadInt(w[0], v)) s.FontSize = std::clamp(v, 10, 12);
    s.Colour = w.size() >= 2 && w[1][0] == '1';
    s.NumberPages = !(w.size() >= 3 && w[2][0] == '0');
    // An older file without the quality gives the default.
    s.JpegQuality = w.size() >= 4 && ReadInt(w[3], v) ? std::clamp(v, 1, 99) : 75;
  }
  if (lines.size() >= 14) {
    std::string t = line(14);
    const char other = decimalSeparator == '.' ? ',' : '.';
    for (char& c : t)
      if (c == other) c = decimalSeparator;
    const std::vector<std::string> w = Words(t);
    if (w.size() >= 5) {
      s.PageUnit = w[0] == "cm" ? "cm" : "in";
      s.TextWidth = w[1];
      s.TextHeight = w[2];
      s.LeftMargin = w[3];
      s.TopMargin = w[4];
      s.Landscape = w.size() >= 6 && w[5] == "L";
    }
  }
  if (lines.size() >= 15) {
    const std::vector<std::string> w = Words(line(15));
    if (w.size() >= 1) s.MakePdf = w[0] == "1";
    if (w.size() >= 2) s.ShowPdf = w[1] == "1";
    if (w.size() >= 3) s.DeleteTexFiles = w[2] == "1";
  }
}

std::string LatexSettingsFile(const std::string& folder) {
  return (std::filesystem::path(folder) / "KOV_TEX.ini").string();
}

bool ReadLatexSettingsFile(const std::string& file, TLatexDialogSettings& s) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  ApplyLatexSettingsLines(lines, s, Settings.DecimalSeparator);
  return true;
}

bool WriteLatexSettingsFile(const std::string& file, const TLatexDialogSettings& s) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const std::string& l : LatexSettingsLines(s)) out << l << "\r\n";
  return static_cast<bool>(out);
}

TLatexReportOptions LatexReportOptionsOf(const TLatexDialogSettings& s) {
  TLatexReportOptions o;
  o.IncludeEquations = s.IncludeEquations;
  o.IncludeArrays = s.IncludeArrays;
  o.IncludeIntegralTables = s.IncludeIntegralTables;
  o.IncludeReport = s.IncludeReport;
  o.SolutionTabCount = s.SolutionTabCount;
  o.NumberEquations = s.LineNumbers;
  o.OneEquationPerLine = s.OneEquationPerLine;
  o.ColourOutput = s.Colour;
  o.CommentsSeparate = s.CommentsSeparate;
  o.Landscape = s.Landscape;
  o.LeftJustified = s.LeftJustified;
  o.NumberPages = s.NumberPages;
  o.FontSize = std::to_string(s.FontSize);
  o.Inches = s.PageUnit != "cm";
  o.TopMargin = s.TopMargin;
  o.TextHeight = s.TextHeight;
  o.LeftMargin = s.LeftMargin;
  o.TextWidth = s.TextWidth;
  o.Title = s.Title;
  o.LatexFileName = s.LatexFileName;
  return o;
}

TLatexSectionChoices LatexSectionChoicesOf(const TLatexDialogSettings& s) {
  TLatexSectionChoices c;
  c.SolutionColumns = s.SolutionColumns;
  c.ParametricColumns = s.ParametricColumns;
  c.LookupColumns = s.LookupColumns;
  c.ArrayColumns = s.ArrayColumns;
  c.IntegralColumns = s.IntegralColumns;
  c.PlotWidth = s.PlotWidth;
  c.PlotWidthUnit = s.PlotUnit;
  c.ParametricChosen = s.ParametricChosen;
  c.LookupChosen = s.LookupChosen;
  c.PlotChosen = s.PlotChosen;
  if (!s.IncludePlots) c.PlotChosen.assign(static_cast<size_t>(Plots.Count()), false);
  return c;
}

namespace {

// The document's choice of tables: their print flags when any is set, else
// every table of the kind.
std::vector<bool> ChosenTables(int kind) {
  std::vector<bool> chosen;
  bool any = false;
  for (const auto& rec : Tables.TableLists[static_cast<size_t>(kind)]) {
    chosen.push_back(rec->PrintSelected != 0);
    any = any || rec->PrintSelected;
  }
  if (!any) chosen.assign(chosen.size(), true);
  return chosen;
}

bool ReportHasText() {
  const std::string& r = Workspace.Document.ReportText;
  return Trim(IsRichText(r) ? RichTextToPlain(r) : r).size() > 1;
}

}  // namespace

void LimitLatexSettingsToWorkspace(TLatexDialogSettings& s) {
  if (!Workspace.SolutionAvailable) s.SolutionTabCount = 0;
  if (!Workspace.SolutionAvailable || !Tables.TableForms[tkArrays]) s.IncludeArrays = false;
  if (!Tables.TableForms[tkIntegral]) s.IncludeIntegralTables = false;
  if (!ReportHasText()) s.IncludeReport = false;
  if (s.ParametricChosen.empty()) s.ParametricChosen = ChosenTables(tkParametric);
  if (s.LookupChosen.empty()) s.LookupChosen = ChosenTables(tkLookup);
}

bool WriteWorkspaceLatexReport(const TLatexDialogSettings& s,
                               const std::function<bool(int, const std::string&)>& plotPicture,
                               std::vector<std::string>& images) {
  TLatexSectionChoices choices = LatexSectionChoicesOf(s);
  choices.PlotPicture = plotPicture;
  TLatexWorkspaceSections sections(choices, s.LatexFileName);
  const bool ok = WriteLatexReport(LatexReportOptionsOf(s), EquationEditor().Text(), sections);
  images = sections.ImageFiles;
  return ok;
}

}  // namespace kov
