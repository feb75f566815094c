/*
 * Keeps the choices of a LaTeX report as lines of text, fits them to the open problem and runs the
 * report with them. Settings lines are known by position alone, so the function that makes them
 * and the one that applies them must change together. Chosen members travel as one flag per
 * member, in the order of the member captions, between the settings, the print flags shared
 * through Commands.Print and the table records. A report run first compares its output files with
 * the document, then writes, and only a finished report stores its choices for next time.
 */
#include "views/LatexSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CommandState.h"
#include "app/DocumentFile.h"
#include "app/PrintSelection.h"
#include "app/StartUp.h"
#include "core/DataText.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RichText.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/TextUtil.h"
#include "core/NotedFileNames.h"
#include "diagram/DiagramModel.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/LatexTextHelpers.h"
#include "views/SolutionModel.h"

namespace kov {

using namespace latex;

namespace {

// The trailing blank lets flags and numbers be joined directly into a line; a blank left at the
// line's end is dropped when Words splits it.
std::string Flag(bool b) { return b ? "1 " : "0 "; }

// Runs of blanks count as one separator, so a word is never empty and its first character can be
// read without a check. An empty value between two blanks is lost here, which is why the page line
// is cut by hand instead.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

// Takes the text only when all of it is a number: "8x" stops after one character and is refused. A
// text without digits or a number too large for int makes stoi throw, which gives false too. Out
// changes only on success.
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
    // Without a blank the unit keeps the value the caller had, so "5.0" changes the width alone.
    width = t;
    return;
  }
  width = t.substr(0, b);
  unit = Trim(t.substr(b + 1));
}

}  // namespace

// The position of each line is the file format: ApplyLatexSettingsLines asks for lines by number,
// so a new line can only go at the end and a new value only at the end of its line.
std::vector<std::string> LatexSettingsLines(const TLatexDialogSettings& s) {
  std::vector<std::string> l;
  l.push_back("1   //Version number: do not change");
  // The two file names as the file system has them, byte for byte (UTF-8
  // for every name this system's programs write); the title, the program's
  // text, in UTF-8.
  l.push_back(s.PdfLatexPath);
  // This line also decides whether the title after it is taken back: the name must match exactly,
  // so it is written without any change.
  l.push_back(s.LatexFileName);
  l.push_back(TextToUtf8(s.Title));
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
  // Exactly one blank stands between the values. An empty text height gives "in 6.5  1.0 1.0", and
  // the two blanks in a row tell the reader that the second value is empty.
  l.push_back(s.PageUnit + " " + s.TextWidth + " " + s.TextHeight + " " + s.LeftMargin + " " +
              s.TopMargin + (s.Landscape ? " L" : ""));
  l.push_back(Flag(s.MakePdf) + Flag(s.ShowPdf) + Flag(s.DeleteTexFiles));
  return l;
}

// Each line is looked at only when the list reaches that far, so a shorter file leaves the later
// settings as the caller set them. The caller must have put LatexFileName into S beforehand,
// because the title is accepted by comparing with it.
void ApplyLatexSettingsLines(const std::vector<std::string>& lines, TLatexDialogSettings& s,
                             char decimalSeparator) {
  // The lines of lengths were written with the writer's separator.
  const char other = decimalSeparator == '.' ? ',' : '.';
  // N counts from 1, and a line past the end reads as empty. Only the lines of lengths (diagram
  // width, plot width, page) have their separator changed: with "." in force, "5,0 in" is read as
  // "5.0 in". Names and the title keep their commas and points.
  auto line = [&](size_t n) {
    std::string l = n <= lines.size() ? lines[n - 1] : std::string();
    if (n == 5 || n == 12 || n == 14)
      for (char& c : l)
        if (c == other) c = decimalSeparator;
    return l;
  };
  if (lines.size() >= 2) s.PdfLatexPath = Trim(line(2));
  // The title belongs to the report of that file: names compared as the
  // file system has them.
  if (lines.size() >= 4 && line(3) == s.LatexFileName) s.Title = Utf8ToText(FileTextAsUtf8(line(4)));
  if (lines.size() >= 5 && !Trim(line(5)).empty()) WidthAndUnit(line(5), s.DiagramWidth, s.DiagramUnit);
  if (lines.size() >= 6) {
    const std::vector<std::string> f = Words(line(6));
    // A missing word leaves its setting alone; a word that is there but is not "1" switches it
    // off.
    auto flag = [&](size_t i, bool& b) {
      if (i < f.size()) b = f[i] == "1";
    };
    // The file can only switch the equations off; a "1" does not switch them on again when the
    // caller has them off.
    if (!f.empty() && f[0] == "0") s.IncludeEquations = false;
    flag(1, s.LineNumbers);
    flag(2, s.OneEquationPerLine);
    flag(3, s.CommentsSeparate);
    flag(4, s.LeftJustified);
  }
  int v = 0;
  if (lines.size() >= 7) {
    const std::vector<std::string> w = Words(line(7));
    // The first word, the number of solution tabs, is not taken back; only the columns are, held
    // to 1 to 8 where the tables allow up to 20.
    if (w.size() >= 2 && ReadInt(w[1], v)) s.SolutionColumns = std::clamp(v, 1, 8);
  }
  if (lines.size() >= 8) {
    const std::vector<std::string> w = Words(line(8));
    // Both must agree: arrays the caller has already switched off stay off whatever the file says.
    if (!w.empty()) s.IncludeArrays = s.IncludeArrays && w[0] == "1";
    if (w.size() >= 2 && ReadInt(w[1], v)) s.ArrayColumns = std::clamp(v, 1, 20);
  }
  if (lines.size() >= 9 && ReadInt(line(9), v)) s.ParametricColumns = std::clamp(v, 1, 20);
  if (lines.size() >= 10 && ReadInt(line(10), v)) s.LookupColumns = std::clamp(v, 1, 20);
  if (lines.size() >= 11) {
    const std::vector<std::string> w = Words(line(11));
    // Only the column count is taken; whether integral tables go in stays as the caller set it.
    if (w.size() >= 2 && ReadInt(w[1], v)) s.IntegralColumns = std::clamp(v, 1, 20);
  }
  if (lines.size() >= 12 && !Trim(line(12)).empty()) WidthAndUnit(line(12), s.PlotWidth, s.PlotUnit);
  if (lines.size() >= 13) {
    const std::vector<std::string> w = Words(line(13));
    // Sizes outside 10 to 12 go to the nearer end, so 14 becomes 12.
    if (!w.empty() && ReadInt(w[0], v)) s.FontSize = std::clamp(v, 10, 12);
    // The two flags fall back differently when their word is missing: colour goes off, while page
    // numbers stay on unless a word starting with "0" is there.
    s.Colour = w.size() >= 2 && w[1][0] == '1';
    s.NumberPages = !(w.size() >= 3 && w[2][0] == '0');
    // An older file without the quality gives the default.
    s.JpegQuality = w.size() >= 4 && ReadInt(w[3], v) ? std::clamp(v, 1, 99) : 75;
  }
  if (lines.size() >= 14) {
    std::string t = line(14);
    // The unit, then the four values each up to its single blank: a value
    // the user left empty stays empty and the others keep their places.
    t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
    // Four characters are the least that hold a two-letter unit, its blank and the start of a
    // value; a shorter line changes none of the page settings.
    if (t.size() >= 4) {
      std::vector<std::string> v;
      // The values start after the unit and its blank. For "in 6.5  1.0 1.0 L" the cuts begin at
      // 3, 7, 8 and 12 and give "6.5", "", "1.0" and "1.0"; the rest from 16 is "L", so the page
      // is landscape.
      size_t at = 3;
      for (int i = 0; i < 4; ++i) {
        // When no blank follows, the value runs to the end of the line; the position then stays at
        // the end, and the values still to come are empty.
        const size_t blank = std::min(t.find(' ', at), t.size());
        v.push_back(t.substr(at, blank - at));
        at = std::min(blank + 1, t.size());
      }
      // Any unit other than "cm" is taken as inches.
      s.PageUnit = t.substr(0, 2) == "cm" ? "cm" : "in";
      s.TextWidth = v[0];
      s.TextHeight = v[1];
      s.LeftMargin = v[2];
      s.TopMargin = v[3];
      s.Landscape = Trim(t.substr(at)) == "L";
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
  return (std::filesystem::path(folder) / LatexSettingsBaseName).string();
}

std::string LatexSettingsFileName() { return UserSettingsFile(LatexSettingsBaseName); }

std::string LatexSettingsFileToRead() {
  return SettingsFileToRead(LatexSettingsFileName(), LatexSettingsFile(Program.ProgramDir));
}

// When the file cannot be read the result is false and S is untouched.
bool ReadLatexSettingsFile(const std::string& file, TLatexDialogSettings& s) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) return false;
  // Each line as it was written: the names are the file system's bytes,
  // read back unchanged; the title line is UTF-8, or Windows-1252 where an
  // older version wrote it so (ApplyLatexSettingsLines).
  std::istringstream in(bytes);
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
  std::string text;
  for (const std::string& l : LatexSettingsLines(s)) text += l + "\r\n";
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  // The error code is not looked at: if the folder could not be made, the write below fails and
  // reports it. A bare file name has no folder part and skips this step.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  return WriteFileOrShowFailure(file, text);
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
  // Matches the reader of the page line, where everything but "cm" means inches.
  o.Inches = s.PageUnit != "cm";
  o.TopMargin = s.TopMargin;
  o.TextHeight = s.TextHeight;
  o.LeftMargin = s.LeftMargin;
  o.TextWidth = s.TextWidth;
  o.Title = s.Title;
  o.LatexFileName = s.LatexFileName;
  o.IncludeDiagram = s.IncludeDiagram;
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
  c.DiagramWidth = s.DiagramWidth;
  c.DiagramWidthUnit = s.DiagramUnit;
  // Limited once more because the settings may come from elsewhere than the file, whose reader
  // already keeps to 1 to 99.
  c.JpegQuality = std::clamp(s.JpegQuality, 1, 99);
  c.ParametricChosen = s.ParametricChosen;
  c.LookupChosen = s.LookupChosen;
  c.PlotChosen = s.PlotChosen;
  c.SolutionChosen = s.SolutionChosen;
  c.IntegralChosen = s.IntegralChosen;
  // An empty list means every plot, so leaving plots out needs an explicit false for each: three
  // plots give three false flags.
  if (!s.IncludePlots) c.PlotChosen.assign(static_cast<size_t>(Plots.Count()), false);
  return c;
}

namespace {

// Rich text is first reduced to its plain text, so mark-up alone does not count as a report. After
// trimming, at least two characters must remain.
bool ReportHasText() {
  const std::string& r = ReportTextAsShown();
  return Trim(IsRichText(r) ? RichTextToPlain(r) : r).size() > 1;
}

// Zero means the kind has no table records with print flags of their own; callers use it directly
// as the condition for touching the records.
int TableKindOf(int printKind) {
  return printKind == pkParametric ? tkParametric : printKind == pkLookup ? tkLookup : 0;
}

bool Any(const std::vector<bool>& v) { return std::find(v.begin(), v.end(), true) != v.end(); }

size_t Count(const std::vector<bool>& v) { return static_cast<size_t>(std::count(v.begin(), v.end(), true)); }

}  // namespace

// The number and order of these captions fix what each index of a choice list means, so every
// member needs its caption even when it has no name.
std::vector<std::string> LatexMemberCaptions(int printKind) {
  std::vector<std::string> captions;
  switch (printKind) {
    case pkSolution:
      RebuildKeyVariableOrder();
      if (Workspace.SolutionAvailable)
        for (const TSolutionTab& tab : BuildSolutionTabs()) captions.push_back(tab.Caption);
      break;
    case pkParametric:
    case pkLookup: {
      const int kind = TableKindOf(printKind);
      // A missing record still gives an empty caption; skipping it would shift the flags of all
      // later tables against Tables.TableLists.
      if (Tables.TableForms[static_cast<size_t>(kind)])
        for (const auto& rec : Tables.TableLists[static_cast<size_t>(kind)]) captions.push_back(rec ? rec->Name : "");
      break;
    }
    case pkPlots:
      for (int n = 1; n <= Plots.Count(); ++n) captions.push_back(PlotMemberCaption(Plots.Plot(n)->PlotName, n));
      break;
    case pkIntegral:
      if (!Tables.TableForms[tkIntegral]) break;
      // Fewer than two run pages count as a single member with a fixed caption.
      if (IntegralRunPages() > 1)
        captions = IntegralRunCaptions();
      else
        captions.push_back("Integral Table");
      break;
    default: break;
  }
  return captions;
}

// Tries the sources in turn. The result has as many flags as there are captions now, so a list
// kept from an earlier state is lengthened with false or cut.
std::vector<bool> LatexMemberChoice(int printKind) {
  const size_t n = LatexMemberCaptions(printKind).size();
  // Checked before the kind is used as an index into the print flags.
  if (printKind < 1 || printKind > pkLastKind) return std::vector<bool>(n, false);
  const size_t k = static_cast<size_t>(printKind);
  std::vector<bool> chosen = Commands.Print.Flags.ReportMembers[k];
  // A saved list counts even when all its flags are false: a report that left out every member of
  // a kind opens that way again. The print flags below count only when at least one is set.
  if (!chosen.empty()) {
    // Members added since the last report are not chosen.
    chosen.resize(n, false);
    return chosen;
  }
  chosen = Commands.Print.Flags.Members[k];
  chosen.resize(n, false);
  if (Any(chosen)) return chosen;
  if (const int kind = TableKindOf(printKind)) {
    const auto& list = Tables.TableLists[static_cast<size_t>(kind)];
    for (size_t i = 0; i < n && i < list.size(); ++i) chosen[i] = list[i] && list[i]->PrintSelected != 0;
    if (Any(chosen)) return chosen;
  }
  // The integral table is not part of a report unless asked for.
  chosen.assign(n, printKind != pkIntegral);
  return chosen;
}

// The choice is stored under both names because LatexMemberChoice asks ReportMembers first, while
// the print flags are the ones shared with printing. An empty list stored here would read as no
// saved choice.
void KeepLatexMemberChoice(int printKind, const std::vector<bool>& chosen) {
  if (printKind < 1 || printKind > pkLastKind) return;
  const size_t k = static_cast<size_t>(printKind);
  Commands.Print.Flags.ReportMembers[k] = chosen;
  Commands.Print.Flags.Members[k] = chosen;
  if (const int kind = TableKindOf(printKind)) {
    const auto& list = Tables.TableLists[static_cast<size_t>(kind)];
    // Stops at the shorter of the two lists, and a missing record is passed over.
    for (size_t i = 0; i < chosen.size() && i < list.size(); ++i)
      if (list[i]) list[i]->PrintSelected = chosen[i] ? 1 : 0;
  }
}

std::string LatexMemberBoxCaption(int printKind, const std::vector<bool>& chosen) {
  const size_t n = Count(chosen);
  if (printKind == pkSolution) {
    if (chosen.size() < 2) return n > 0 ? "[X] Solution" : "[ ] Solution";
    if (n == 0) return "[ ] Solution";
    // Two of three pages give "[2] Solution Windows", one of three gives "[1] Solution Window".
    return "[" + std::to_string(n) + "] Solution Window" + (n > 1 ? "s" : "");
  }
  const std::string word = printKind == pkParametric ? "Parametric Table"
                           : printKind == pkLookup   ? "Lookup Table"
                           : printKind == pkIntegral ? "Integral Table"
                                                     : "Plot";
  if (chosen.size() < 2) return std::string(n > 0 ? "[X] " : "[ ] ") + word;
  // With several run pages and none chosen the integral table shows an empty box; the other kinds
  // go on to the count, so none of three plots reads "[0] Plot".
  if (n == 0 && printKind == pkIntegral) return "[ ] " + word;
  return "[" + std::to_string(n) + "] " + word + (n > 1 ? "s" : "");
}

// Returns the list inside S itself, so callers can fill it through the reference. Any kind not
// named here gives the plots' list.
std::vector<bool>& LatexChosen(TLatexDialogSettings& s, int printKind) {
  switch (printKind) {
    case pkSolution: return s.SolutionChosen;
    case pkParametric: return s.ParametricChosen;
    case pkLookup: return s.LookupChosen;
    case pkIntegral: return s.IntegralChosen;
    default: return s.PlotChosen;
  }
}

// Switches sections off but never on, so a choice the user has cleared stays cleared. The member
// lists are filled first, because the number of solution tabs is counted from them.
void LimitLatexSettingsToWorkspace(TLatexDialogSettings& s) {
  for (int kind : {pkSolution, pkParametric, pkLookup, pkPlots, pkIntegral}) {
    std::vector<bool>& chosen = LatexChosen(s, kind);
    // Left empty, a list would mean all members to the section writers; filling it brings in the
    // kept choice and leaves the integral pages out by default.
    if (chosen.empty()) chosen = LatexMemberChoice(kind);
  }
  if (!Workspace.SolutionAvailable) {
    s.SolutionTabCount = 0;
  } else if (s.SolutionChosen.size() > 1) {
    // Counted only with several pages. With a single page the tab count stays as it was set.
    s.SolutionTabCount = static_cast<int>(Count(s.SolutionChosen));
  }
  if (!Workspace.SolutionAvailable || !Tables.TableForms[tkArrays]) s.IncludeArrays = false;
  if (!Tables.TableForms[tkIntegral]) s.IncludeIntegralTables = false;
  if (!ReportHasText()) s.IncludeReport = false;
  if (Diagram().IsEmpty()) s.IncludeDiagram = false;
}

// LatexReportReplacesDocument relies on this list to find a clash, so an output of the report that
// is not named here would not be compared with the document.
std::vector<std::pair<std::string, std::string>> LatexReportFiles(const TLatexDialogSettings& s) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> files;
  const std::string& tex = s.LatexFileName;
  files.emplace_back(tex, "LaTeX file");
  const TLatexSectionChoices c = LatexSectionChoicesOf(s);
  for (int n = 1; n <= Plots.Count(); ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    // Follows the rule of the choice lists: an empty list takes every plot, and a plot beyond the
    // end of a filled list is left out. Plot N has index N - 1.
    if (!c.PlotChosen.empty() && (i >= c.PlotChosen.size() || !c.PlotChosen[i])) continue;
    files.emplace_back(LatexImagePath(tex, LatexImageName(tex, "_P" + std::to_string(n) + ".jpg")),
                       "picture of plot " + std::to_string(n));
  }
  if (s.IncludeDiagram && !Diagram().IsEmpty())
    files.emplace_back(LatexImagePath(tex, LatexImageName(tex, "_D.jpg")), "picture of the diagram");
  if (s.MakePdf) {
    // Only the last extension is exchanged: "pump.v2.tex" gives "pump.v2.pdf" and "pump.v2.log".
    files.emplace_back(fs::path(tex).replace_extension(".pdf").string(), "PDF");
    files.emplace_back(fs::path(tex).replace_extension(".log").string(), "log of the PDF build");
  }
  return files;
}

namespace {

// The same file under both names: the same device and inode (a link or a
// hard link is its file); names that are not there are compared as paths.
bool SameFile(const std::string& a, const std::string& b) {
  // stat follows symbolic links, so a link and its target show the same device and inode.
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ea, eb;
  // Reached when at least one of the names is not there yet, which is usual for a first report.
  // weakly_canonical resolves the part of the path that exists and tidies the rest; an error on
  // either side counts as different files.
  const std::filesystem::path pa = std::filesystem::weakly_canonical(a, ea);
  const std::filesystem::path pb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && pa == pb;
}

}  // namespace

// A document without a file cannot be replaced, so nothing is compared. Otherwise the first clash
// in the order of LatexReportFiles makes the message.
std::string LatexReportReplacesDocument(const TLatexDialogSettings& s) {
  if (Trim(s.DocumentFile).empty()) return {};
  for (const auto& [file, what] : LatexReportFiles(s)) {
    if (Trim(file).empty() || !SameFile(file, s.DocumentFile)) continue;
    return "The " + what + " of the report, " + NotedFileName(file) + ", would replace the document being reported, " +
           NotedFileName(s.DocumentFile) + ".  Give the report another file name.";
  }
  return {};
}

bool WriteWorkspaceLatexReport(const TLatexDialogSettings& s, const TLatexPictureWriters& pictures,
                               std::vector<std::string>& images) {
  // Emptied before anything can fail, so a refused run does not hand back the pictures of an
  // earlier one.
  images.clear();
  const std::string replaces = LatexReportReplacesDocument(s);
  if (!replaces.empty()) {
    DisplayMessage(replaces, 0, true);
    Run.ErrorCode = msgCancelledByUser;
    return false;
  }
  TLatexSectionChoices choices = LatexSectionChoicesOf(s);
  choices.PlotPicture = pictures.Plot;
  choices.DiagramPicture = pictures.Diagram;
  TLatexWorkspaceSections sections(choices, s.LatexFileName);
  const bool ok = WriteLatexReport(LatexReportOptionsOf(s), EquationEditor().Text(), sections);
  // Taken over before the result is tested: a failed run may already have written pictures, and
  // the caller needs their names to remove them.
  images = sections.ImageFiles;
  if (!ok) return false;
  // The report stands without them, but the user is told which plots it
  // lacks and why.
  for (const auto& [plot, path] : sections.PicturesNotWritten) {
    SetMessageParam(1, NotedFileName(path));
    SetMessageParam(2, std::to_string(plot));
    DisplayMessage(MessageText(msgReportPictureNotWritten), 0, true);
  }
  // LatexChosen needs settings it may change, and S is constant here, hence the copy. Empty lists
  // are skipped below, so that they do not wipe out a choice kept earlier.
  TLatexDialogSettings kept = s;
  for (int kind : {pkSolution, pkParametric, pkLookup, pkPlots, pkIntegral})
    if (!LatexChosen(kept, kind).empty()) KeepLatexMemberChoice(kind, LatexChosen(kept, kind));
  // Without a diagram LimitLatexSettingsToWorkspace has the choice switched off; storing that
  // would lose what the user chose for a problem that has one.
  if (!Diagram().IsEmpty()) Commands.Print.Flags.ReportDiagram = s.IncludeDiagram;
  return true;
}

void PrepareSolutionAsShown() {
  bool tall = false;
  const std::vector<TSolutionTab> tabs = ActivateSolution(tall);
  // The window shows its first tab; without tabs that is the main program.
  const bool tabbed = (ShowLocalVariables() || Run.UncertaintyMode) && !tabs.empty();
  BuildSolutionPage(tabbed ? tabs.front().Caption : std::string("Main"), tabbed ? tabs.front().Number : 0);
}

}  // namespace kov

namespace kov {

std::string LatexTitleOfDocument(const std::string& DocumentFile, std::string& Why) {
  std::string name = std::filesystem::path(DocumentFile).filename().string();
  // The case of the extension does not matter: "Pump.Kov" gives "Pump". A name that is nothing but
  // ".kov" is kept, since cutting it would leave no title.
  if (name.size() > 4 && UpperAscii(name.substr(name.size() - 4)) == ".KOV") name.resize(name.size() - 4);
  Why.clear();
  // Looks at the name before it is converted; afterwards the lost characters are already "?" and
  // could not be listed in the message.
  if (const std::u32string lost = FileNameUnkept(name); !lost.empty())
    Why = "The name " + NotedFileName(name) + " holds characters (" + CodePointList(lost) +
          ") that the report's title cannot hold: the program's texts hold only Western European "
          "(Windows-1252) characters, and the report's fonts set no others.  The title shows each as \"?\"; "
          "type the title you want in the Title box.";
  return FileNameText(name);
}

}  // namespace kov
