// Prints a document file for people: its header, the equations text (its
// length and first lines), the unit system, stop criteria and variables as
// read, and every later section with its offset and length in the file.
//   kovdump FILE.KOV | FILE.KOZ | FILE.LIB
//   kovdump --text FILE    prints only the equations text, as the equations
//                          window shows it
// The document is read as the program reads it (headless), so what is shown
// is what the program makes of the file; a damaged section is marked.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/DocumentFile.h"
#include "core/BinaryIO.h"
#include "core/EquationEditor.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "plot/PlotModel.h"
#include "tables/TableState.h"
#include "ToolUsage.h"

namespace {

// One section of the document as the reader reported it: NoteSection adds it while the file is
// read, and main prints the list afterwards. End is the offset just past the section, so End -
// Start is its length; both are unsigned, so End must not lie before Start.
struct TSectionNote {
  std::string Name;
  size_t Start, End;
  bool Whole;
};
// Kept at namespace scope because NoteSection gets no context argument through which main could
// hand it a list.
std::vector<TSectionNote> Notes;

void NoteSection(const char* name, size_t start, size_t end, bool whole) {
  Notes.push_back({name, start, end, whole});
}

// Names, units and equations are held in the program's own character set, so they pass through
// here before they reach the terminal.
std::string Shown(const std::string& text) { return kov::TextToUtf8(text); }

}  // namespace

int main(int argc, char** argv) {
  if (kovtools::UsageAsked(argc, argv, "usage: kovdump [--text] FILE")) return 0;
  // The option counts only as the first of exactly two arguments; "FILE --text" gets the usage and
  // exit code 2.
  const bool textOnly = argc == 3 && std::strcmp(argv[1], "--text") == 0;
  if (argc != 2 && !textOnly) {
    std::fprintf(stderr, "usage: kovdump [--text] FILE\n");
    return 2;
  }
  const std::string file = argv[textOnly ? 2 : 1];
  // Set before the engine starts, so that messages of the start-up and of the reading go to stderr
  // and stay out of the listing on stdout.
  kov::HeadlessUI().EchoToStderr = true;
  kov::StartBatchEngine(kov::FindDataFolder(argv[0]));
  // Must be in place before ReadDocumentFile runs; set later, Notes would stay empty and the
  // section table would show only its heading.
  kov::DocumentHooks().SectionRead = &NoteSection;
  const kov::TDocumentRead read = kov::ReadDocumentFile(false, file);
  // Only a file that gives no document at all ends here; one read in part is still listed and
  // gives exit code 1 at the end.
  if (read == kov::TDocumentRead::NotRead) {
    std::fprintf(stderr, "kovdump: %s cannot be read as a document\n", file.c_str());
    return 2;
  }
  const kov::TDocumentData& d = kov::Workspace.Document;
  if (textOnly) {
    std::string shown;
    // Carriage returns are dropped and a missing last line end is added: "a\r\nb" prints as
    // "a\nb\n". An empty text prints nothing.
    for (char c : kov::EquationEditor().Text())
      if (c != '\r') shown += c;
    if (!shown.empty() && shown.back() != '\n') shown += '\n';
    std::fputs(Shown(shown).c_str(), stdout);
    kov::StopBatchEngine();
    return d.ReadIncomplete ? 1 : 0;
  }
  std::printf("file: %s\n", file.c_str());
  std::printf("version: %s (%s mode letter)%s%s\n", d.FileVersionText.c_str(),
              d.HasModeLetter ? "with" : "without", d.Landscape ? ", landscape" : "",
              kov::Settings.FileDecimalSeparator == ',' ? ", decimal comma" : "");
  std::printf("complex mode: %s\n",
              kov::Workspace.MainProblem && kov::Workspace.MainProblem->Model.ComplexMode ? "yes" : "no");
  const std::string& text = kov::EquationEditor().Text();
  // The size is that of the stored text, so carriage returns count, unlike in what --text prints.
  std::printf("equations text: %zu characters%s%s\n", text.size(),
              d.HasStyles ? ", rich text with highlighting" : "", d.Protected ? ", protected" : "");
  size_t p = 0;
  // Shows at most five lines. With "ab\r\ncd", the first pass finds the line end at 3, prints "ab"
  // and moves p to 4; the second finds none, takes the size 6 as the end, prints "cd" and sets p
  // to 7, which stops the loop. A line end that closes the text adds no empty line.
  for (int line = 0; line < 5 && p < text.size(); ++line) {
    size_t e = text.find('\n', p);
    if (e == std::string::npos) e = text.size();
    std::string l = text.substr(p, e - p);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    std::printf("  | %s\n", Shown(l).c_str());
    p = e + 1;
  }
  if (!d.NoUnitCheckList.empty())
    std::printf("equations without units check: %zu\n", d.NoUnitCheckList.size());
  const kov::TUnitSystem& u = kov::Settings.UnitSystem;
  std::printf("unit system: %s, %s basis, %s temperature, pressure unit %d, %s, %s\n",
              u.System ? "English" : "SI", u.Basis ? "molar" : "mass",
              u.TempScale ? "absolute" : "relative", u.PressureUnit, u.AngleUnit ? "radians" : "degrees",
              u.EnergyUnit ? "kJ" : "J");
  const kov::TStopCriteria& s = kov::Settings.StopCriteria;
  std::printf("stop criteria: residuals %Lg, change %Lg, %d iterations, %d s\n", s.ResidualTolerance,
              s.ChangeTolerance, s.MaxIterations, s.TimeLimit);
  std::printf("\n%-24s %10s %10s\n", "section", "offset", "length");
  for (const TSectionNote& n : Notes)
    std::printf("%-24s %10zu %10zu%s\n", n.Name.c_str(), n.Start, n.End - n.Start,
                n.Whole ? "" : "  DAMAGED OR CUT SHORT");
  if (const kov::TProblemRec* m = kov::Workspace.MainProblem) {
    std::printf("\nvariables of the main program: %d\n", m->Model.VariableCount);
    // Variables are numbered from 1. A number without a record is skipped, so the printed numbers
    // can have gaps and the lines can be fewer than the count above.
    for (int i = 1; i <= m->Model.VariableCount; ++i) {
      const kov::TVariableRec* v = m->Var(i);
      if (!v) continue;
      // The temporary strings behind the c_str() calls live until this printf call ends, so they
      // cannot be moved into pointers set beforehand.
      std::printf("  %4d %-30s value %-22s guess %-12Lg limits [%Lg, %Lg] %s\n", i, Shown(v->Name).c_str(),
                  kov::BatchValueText(v->Value).c_str(), v->Guess, v->Lower, v->Upper,
                  v->Units.empty() ? "" : ("[" + Shown(v->Units) + "]").c_str());
    }
  }
  for (int kind = 1; kind <= 4; ++kind) {
    const size_t n = kov::Tables.TableLists[kind].size();
    // A kind is listed when its form exists, even if its list is empty; it then counts as one
    // table.
    if (kov::Tables.TableForms[kind])
      std::printf("table kind %d: %zu table(s), current %d rows x %d columns\n", kind, n ? n : 1,
                  kov::Tables.TableRows[kind], kov::Tables.TableCols[kind]);
  }
  for (int k = 1; k <= kov::Plots.Count(); ++k) {
    const kov::TPlotRec& p = *kov::Plots.Plot(k);
    std::printf("plot %d \"%s\": %zu curve(s), %zu text item(s), %zu object(s)\n", k, Shown(p.PlotName).c_str(),
                p.Settings.Curves.size(), p.TextItems.size(), p.Objects.size());
  }
  std::printf("kept sections: diagram %zu bytes, diagram objects %zu bytes\n", d.DiagramSection.size(),
              d.DiagramObjectsSection.size());
  // The mark comes last and the exit code is 1, so a script can tell a partial listing from a full
  // one.
  const bool incomplete = read == kov::TDocumentRead::Incomplete;
  if (incomplete) std::printf("THE FILE WAS READ ONLY UP TO A DAMAGED OR MISSING SECTION\n");
  kov::StopBatchEngine();
  return incomplete ? 1 : 0;
}
