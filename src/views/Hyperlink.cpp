#include "views/Hyperlink.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

#include <string_view>
#include <algorithm>
#include <cctype>

namespace kov {

namespace {

// What a link starts with, upper-cased.
constexpr std::string_view kLinkStarts[] = {"\\\\KOV_", "HTTP://", "HTTPS://", "FTP://", "MAILTO:", "WWW.", "FILE:"};

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  const std::string p = prefix;
  return s.size() >= p.size() && UpperAscii(s.substr(0, p.size())) == UpperAscii(p);
}

}  // namespace

bool IsRunnableFileName(const std::string& name) {
  static const char* const kRunnable[] = {
      ".EXE", ".COM", ".BAT", ".CMD", ".PIF", ".SCR", ".VBS", ".VBE", ".JS",  ".JSE",
      ".WSF", ".WSH", ".MSI", ".MSP", ".PS1", ".LNK", ".REG", ".CPL", ".HTA", ".JAR",
      ".SH",  ".BASH", ".CSH", ".ZSH", ".PY", ".PL",  ".RB",  ".APPIMAGE", ".DESKTOP",
      ".RUN", ".BIN", ".SO",  ".DLL", ".APP", ".COMMAND"};
  const std::string up = UpperAscii(name);
  const size_t dot = up.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string ext = up.substr(dot);
  return std::any_of(std::begin(kRunnable), std::end(kRunnable),
                     [&](const char* e) { return ext == e; });
}

TLinkDecision DecideLink(const std::string& u, const TLinkSituation& s) {
  TLinkDecision d;
  const std::string up = UpperAscii(u);
  const size_t at = up.find("\\\\KOV_");
  if (at != std::string::npos) {
    d.Kind = TLinkKind::ProgramCommand;
    const std::string r = up.substr(at + 6);
    auto has = [&](const char* w) { return r.find(w) != std::string::npos; };
    struct Row { const char* word; TLinkWindow window; bool exists; } rows[] = {
        {"PARAMETRIC", TLinkWindow::Parametric, s.Parametric},
        {"LOOKUP", TLinkWindow::Lookup, s.Lookup},
        {"ARRAY", TLinkWindow::Arrays, s.Arrays},
        {"INTEGRAL", TLinkWindow::Integral, s.Integral},
        {"FORMAT", TLinkWindow::Formatted, s.Formatted},
        {"SOLUTION", TLinkWindow::Solution, s.Solution},
        {"REPORT", TLinkWindow::Report, s.Report},
        {"CALCULATOR", TLinkWindow::Calculator, true},
        {"PLOT", TLinkWindow::Plot, s.Plot},
        {"DIAGRAM", TLinkWindow::Diagram, s.Diagram},
    };
    for (const Row& row : rows) {
      if (!has(row.word) || !row.exists) continue;
      d.Window = row.window;
      if (row.window == TLinkWindow::Plot) {
        size_t k = r.find("PLOT") + 4;
        int n = 0;
        bool digits = false;
        while (k < r.size() && std::isdigit(static_cast<unsigned char>(r[k])) && n < 100000) {
          n = n * 10 + (r[k++] - '0');
          digits = true;
        }
        if (digits && n >= 1 && n <= s.PlotTabCount) d.PlotTab = n;
      }
      break;
    }
    if (has("SOLVETABLE") && s.Parametric) d.Command = TLinkCommand::SolveTable;
    else if (has("SOLVE")) d.Command = TLinkCommand::Solve;
    else if (has("MINMAXTABLE") && s.Parametric) d.Command = TLinkCommand::MinMaxTable;
    else if (has("MINMAX")) d.Command = TLinkCommand::MinMax;
    return d;
  }
  if (StartsWithNoCase(u, "FILE:")) {
    std::string name = u.substr(5);
    while (!name.empty() && name[0] == '/' && name.size() > 1 && name[1] == '/') name.erase(0, 1);
    if (name.empty() || IsRunnableFileName(name)) return d;
    d.Kind = TLinkKind::LocalFile;
    d.Path = name;
    return d;
  }
  if (StartsWithNoCase(u, "http://") || StartsWithNoCase(u, "https://") ||
      StartsWithNoCase(u, "ftp://") || StartsWithNoCase(u, "mailto:") ||
      StartsWithNoCase(u, "www.")) {
    // An address goes to the desktop whole; blanks or control characters
    // would let one link stand for another.
    for (char c : u)
      if (static_cast<unsigned char>(c) <= ' ') return d;
    d.Kind = TLinkKind::Address;
    d.Path = StartsWithNoCase(u, "www.") ? "http://" + u : u;
    return d;
  }
  return d;
}

bool HoldsLinkStart(const std::string& text, int first, int end) {
  first = std::max(first, 0);
  end = std::min(end, static_cast<int>(text.size()));
  if (first >= end) return false;
  const std::string up = UpperAscii(text.substr(first, end - first));
  return std::any_of(std::begin(kLinkStarts), std::end(kLinkStarts),
                     [&](std::string_view s) { return up.find(s) != std::string::npos; });
}

std::string LinkAt(const std::string& text, int p, int& first, int& end) {
  first = end = p;
  const int n = static_cast<int>(text.size());
  if (p < 0 || p > n) return {};
  auto isLinkChar = [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u > ' ' && c != '"' && c != '{' && c != '}' && c != '<' && c != '>' && c != '\'';
  };
  int a = p;
  while (a > 0 && isLinkChar(text[a - 1])) --a;
  int b = p;
  while (b < n && isLinkChar(text[b])) ++b;
  if (a >= b) return {};
  const std::string up = UpperAscii(text.substr(a, b - a));
  for (const std::string_view s : kLinkStarts) {
    const size_t k = up.find(s);
    if (k == std::string::npos) continue;
    // The link starts at its prefix; trailing punctuation is not part of it.
    int e = b;
    while (e > a + static_cast<int>(k) && std::string(".,;:)]").find(text[e - 1]) != std::string::npos)
      --e;
    if (a + static_cast<int>(k) > p || p >= e) continue;
    first = a + static_cast<int>(k);
    end = e;
    return text.substr(first, end - first);
  }
  return {};
}

TLinkSituation CurrentLinkSituation() {
  TLinkSituation s;
  // A table or a plot the document holds counts as its window even before
  // the window was first shown (as in a document just opened): the link
  // makes the window, as the Windows menu does.
  s.Parametric = WindowInSlot(wsParametricTable) != nullptr || Tables.TableForms[tkParametric] != nullptr;
  s.Lookup = WindowInSlot(wsLookupTable) != nullptr || Tables.TableForms[tkLookup] != nullptr;
  s.Arrays = WindowInSlot(wsArrays) != nullptr || Tables.TableForms[tkArrays] != nullptr;
  s.Integral = WindowInSlot(wsIntegralTable) != nullptr || Tables.TableForms[tkIntegral] != nullptr;
  s.Formatted = WindowInSlot(wsFormatted) != nullptr;
  s.Solution = WindowInSlot(wsSolution) != nullptr;
  s.Report = WindowInSlot(wsReport) != nullptr;
  s.PlotTabCount = Plots.Count();
  s.Plot = WindowInSlot(wsPlot) != nullptr || s.PlotTabCount > 0;
  s.Diagram = WindowInSlot(wsDiagram) != nullptr;
  return s;
}

}  // namespace kov
