// The LaTeX report and its PDF from the batch tool: for every example and a
// text holding every construct of the translation, pdflatex builds the PDF
// without errors, and its text shows the variables and their values. Skipped
// where pdflatex or pdftotext is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "E2eSupport.h"

namespace {

namespace fs = std::filesystem;
using kovtest::ReadAll;
using kovtest::RunCommand;
using kovtest::RunKovsolve;
using kovtest::TTempFolder;

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

// The text of a PDF with its line breaks and spacing made single blanks.
std::string PdfText(const std::string& pdf, const TTempFolder& dir) {
  const kovtest::TToolRun r = RunCommand("pdftotext -layout '" + pdf + "' -", dir);
  std::string t;
  for (char c : r.out) {
    const char d = (c == '\n' || c == '\f' || c == '\t') ? ' ' : c;
    if (d == ' ' && !t.empty() && t.back() == ' ') continue;
    t += d;
  }
  return t;
}

// Names plainly typeset (no subscript, index or Greek letter).
bool PlainName(const std::string& n) {
  if (n.empty() || n.size() > 12) return false;
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  static const char* const greek[] = {"alpha", "beta", "gamma", "delta", "epsilon", "eta", "theta",
                                      "lambda", "mu", "nu", "pi", "rho", "sigma", "tau", "phi",
                                      "omega", "psi", "chi", "xi", "zeta", "kappa", "iota"};
  std::string low;
  for (char c : n) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* g : greek)
    if (low.rfind(g, 0) == 0) return false;  // DELTAP is set as a Greek letter and P
  return true;
}

struct TBuilt {
  kovtest::TToolRun run;
  std::string tex, pdfText;
};

TBuilt BuildReport(const std::string& file, const TTempFolder& dir) {
  TBuilt b;
  const std::string out = dir.Dir() + "report.tex";
  b.run = RunKovsolve("--latex --pdf '" + file + "' '" + out + "'", dir);
  b.tex = ReadAll(out);
  if (fs::exists(dir.Dir() + "report.pdf")) b.pdfText = PdfText(dir.Dir() + "report.pdf", dir);
  return b;
}

class LatexPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("pdflatex") || !Installed("pdftotext")) GTEST_SKIP() << "pdflatex or pdftotext missing";
  }
};

TEST_F(LatexPdf, EveryConstructBuildsAndShowsItsValues) {
  TTempFolder dir("latex_constructs");
  const TBuilt b = BuildReport(std::string(KOV_TEST_DATA_DIR) + "/latex_constructs.txt", dir);
  ASSERT_EQ(b.run.exitCode, 0) << b.run.err;
  ASSERT_FALSE(b.pdfText.empty()) << b.run.err;
  // Values worked out by hand from the equations.
  // The text works in degrees: d = sin(0.5236 deg) + cos(0) = 1.009.
  const char* const shown[] = {"a=7.75", "b=1.52", "c=5", "d=1.009", "e=0.9144", "Q=1", "f=15.5",
                               "p1=0.76", "p2=0.76", "g=9", "string & 50%"};
  for (const char* s : shown) {
    std::string squeezed;
    for (char c : b.pdfText)
      if (c != ' ') squeezed += c;
    std::string want;
    for (const char* p = s; *p; ++p)
      if (*p != ' ') want += *p;
    EXPECT_NE(squeezed.find(want), std::string::npos) << s << "\n" << b.pdfText;
  }
  EXPECT_NE(b.tex.find("\\subsection*{Equations}"), std::string::npos);
  EXPECT_NE(b.tex.find("\\subsection*{Solution}"), std::string::npos);
}

TEST_F(LatexPdf, EveryExampleBuildsAndShowsItsVariables) {
  for (const auto& entry : fs::directory_iterator(KOV_EXAMPLES_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".txt" && ext != ".KOV") continue;
    SCOPED_TRACE(entry.path().filename().string());
    TTempFolder dir("latex_example");
    const TBuilt b = BuildReport(entry.path().string(), dir);
    // An example may be unsolvable on purpose (a unit problem is only a
    // warning); its report is made all the same.
    EXPECT_EQ(b.run.err.find("was not built"), std::string::npos) << b.run.err;
    EXPECT_EQ(b.run.err.find("cannot be written"), std::string::npos) << b.run.err;
    ASSERT_FALSE(b.pdfText.empty()) << b.run.err;
    std::string squeezed;
    for (char c : b.pdfText)
      if (c != ' ') squeezed += c;
    for (const auto& [name, value] : kovtest::OutputValues(b.run.out)) {
      if (!PlainName(name)) continue;
      // Without blanks: a trailing number is set as a subscript (T1 is T with 1 below).
      EXPECT_NE(squeezed.find(name), std::string::npos) << name;
      // A short exact value is shown as it is printed.
      if (b.run.exitCode == 0 && value.size() <= 4 && value.find_first_of("eE'") == std::string::npos) {
        EXPECT_NE(squeezed.find(name + "=" + value), std::string::npos) << name << "=" << value;
      }
    }
  }
}

TEST_F(LatexPdf, TablesAndPlotsOfADocumentAppear) {
  {
    TTempFolder dir("latex_table");
    const TBuilt b = BuildReport(std::string(KOV_EXAMPLES_DIR) + "/table_tour.KOV", dir);
    EXPECT_NE(b.tex.find("\\begin{longtable}{c|"), std::string::npos) << "a table block";
    EXPECT_NE(b.pdfText.find("Run"), std::string::npos) << b.pdfText;
  }
  {
    TTempFolder dir("latex_plot");
    const TBuilt b = BuildReport(std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV", dir);
    EXPECT_NE(b.tex.find("\\includegraphics[width=5.0in,keepaspectratio]{report_P1.jpg}"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir.Dir() + "report_P1.jpg"));
    const kovtest::TToolRun images = RunCommand("pdfimages -list '" + dir.Dir() + "report.pdf'", dir);
    EXPECT_NE(images.out.find("jpeg"), std::string::npos) << "the plot is in the PDF:\n" << images.out;
  }
}

// A Module called twice gets a table per call under a heading that names
// the call as written; LaTeX's own signs in the names do not stop the PDF.
TEST_F(LatexPdf, EveryCallOfAModuleHasItsTable) {
  TTempFolder dir("latex_module");
  const std::string text = dir.Dir() + "module.txt";
  std::ofstream(text) << "MODULE My_Sq(x : y)\n  y = x^2\nEND\nCALL My_Sq(2^1 : a)\nCALL My_Sq(3 : b)\n";
  const TBuilt b = BuildReport(text, dir);
  ASSERT_EQ(b.run.exitCode, 0) << b.run.err;
  ASSERT_FALSE(b.pdfText.empty()) << b.run.err;
  EXPECT_NE(b.tex.find("\\subsubsection*{Variables in Main program}"), std::string::npos) << b.tex;
  // 2^1 squared is 4, 3 squared is 9.
  std::string squeezed;
  for (char c : b.pdfText)
    if (c != ' ') squeezed += c;
  EXPECT_NE(squeezed.find("VariablesinModuleMy_Sq:1(CALLMy_Sq(2^1:a))"), std::string::npos) << b.pdfText;
  EXPECT_NE(squeezed.find("VariablesinModuleMy_Sq:2(CALLMy_Sq(3:b))"), std::string::npos) << b.pdfText;
  EXPECT_NE(squeezed.find("y=4"), std::string::npos) << b.pdfText;
  EXPECT_NE(squeezed.find("y=9"), std::string::npos) << b.pdfText;
}

// A power of a power is set as one, never as a second superscript on one
// base, which stops pdflatex ("Double superscript"), and with the powers
// taken from the left as the solver takes them.
TEST_F(LatexPdf, PowersOfPowersBuild) {
  TTempFolder dir("latex_powers");
  const std::string text = dir.Dir() + "powers.txt";
  std::ofstream(text) << "q = 2^3^2\nx_1 = 2\nr = x_1^2^2\nz = 2E1^2\nv = (q/32)^3^2\n";
  const TBuilt b = BuildReport(text, dir);
  ASSERT_EQ(b.run.exitCode, 0) << b.run.err;
  ASSERT_FALSE(b.pdfText.empty()) << b.run.err;
  // By hand: (2^3)^2 = 64, (2^2)^2 = 16, (20)^2 = 400, ((64/32)^3)^2 = 64.
  std::string squeezed;
  for (char c : b.pdfText)
    if (c != ' ') squeezed += c;
  for (const char* shown : {"q=64", "r=16", "z=400", "v=64"})
    EXPECT_NE(squeezed.find(shown), std::string::npos) << shown << "\n" << b.pdfText;
  EXPECT_EQ(b.tex.find("^^"), std::string::npos) << b.tex;
  // A text the compiler refuses is reported all the same: two carets in a
  // row are TeX's character-code notation and never reach it.
  std::ofstream(text) << "k = 1 ^^5c\n";
  const TBuilt refused = BuildReport(text, dir);
  EXPECT_EQ(refused.run.err.find("was not built"), std::string::npos) << refused.run.err;
  EXPECT_FALSE(refused.pdfText.empty()) << refused.run.err;
  EXPECT_EQ(refused.tex.find("^^"), std::string::npos) << refused.tex;
}

// Texts of a document that LaTeX would run, read or take as its own signs
// (comments, string constants and values, units, a table's name) print in
// the PDF as written; the file they name is not read and the command they
// hold does not run, even where the user's TeX configuration allows it.
TEST_F(LatexPdf, DocumentTextsPrintAsWrittenAndNothingRuns) {
  TTempFolder dir("latex_inert");
  std::ofstream(dir.Dir() + "secret.txt") << "SECRETCONTENT\n";
  std::ofstream(dir.Dir() + "doc.txt")
      << "\"Note: \\input secret.txt  end of note\"\n"
         "x = 2\n"
         "y = x^2 \"\\textbf{BOLD} \\newpage ~\"\n"
         "s5$ = 'tilde ~ caret ^ here'\n"
         "s6$ = 'back \\relax here'\n"
         "p$ = 'C:\\temp\\file.txt'\n"
         "b$ = CONCAT$(CONCAT$(CHR$(92), 'input'), CONCAT$(CHR$(32), 'secret.txt '))\n"
         "w$ = CONCAT$(CONCAT$(CHR$(92), 'immediate'), CONCAT$(CHR$(92), 'write18^^7btouch pwned^^7d'))\n"
         "c$ = '^^5cinput secret.txt & #1 $x % _a'\n";
  // Units and a table name come from a macro's VARINFO and NEWTABLE.
  std::ofstream(dir.Dir() + "m.emf") << "OPEN doc.txt\n"
                                        "VARINFO y UNITS '\\input{secret.txt}'\n"
                                        "NEWTABLE 'Tab \\input{secret.txt} ~' Runs=2 x y\n"
                                        "SAVE b.KOV\n";
  const kovtest::TToolRun made =
      RunCommand("sh -c \"cd '" + dir.Dir() + "' && " + KOVSOLVE_PATH + " --macro m.emf\"", dir);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string out = dir.Dir() + "report.tex";
  const kovtest::TToolRun r = RunCommand(
      "env shell_escape=t " + std::string(KOVSOLVE_PATH) + " --latex --pdf '" + dir.Dir() + "b.KOV' '" + out + "'", dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(fs::exists(dir.Dir() + "report.pdf")) << r.err;
  std::string squeezed;
  for (char c : PdfText(dir.Dir() + "report.pdf", dir))
    if (c != ' ') squeezed += c;
  const char* const shown[] = {
      "Note:\\inputsecret.txtendofnote",        "\\textbf{BOLD}\\newpage~",
      "tilde~caret^here",                       "back\\relaxhere",
      "C:\\temp\\file.txt",                      "\\inputsecret.txt",
      "\\immediate\\write18^^7btouchpwned^^7d", "^^5cinputsecret.txt&#1$x%_a",
      "[\\input{secret.txt}]",                  "TAB\\INPUT{SECRET.TXT}~",  // the macro names its table in capitals
  };
  for (const char* s : shown) EXPECT_NE(squeezed.find(s), std::string::npos) << s << "\n" << squeezed;
  EXPECT_EQ(squeezed.find("SECRETCONTENT"), std::string::npos) << "the file was read:\n" << squeezed;
  EXPECT_FALSE(fs::exists(dir.Dir() + "pwned")) << "a command ran";
}

// Every file below Folder with its bytes, but the output of the test's own
// runs.
std::map<std::string, std::string> FilesBelow(const TTempFolder& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
    const std::string name = fs::relative(e.path(), dir.Path()).string();
    if (name == "run.out" || name == "run.err") continue;
    files[name] = e.is_regular_file() ? ReadAll(e.path().string()) : std::string("<not a file>");
  }
  return files;
}

// Texts built to leave the report's text for LaTeX (a control character cut
// into "\end{verbatim}", "^^" forms, category codes) and to read a file
// beside the document and below it, or to overwrite a document beside it,
// in every place a document's text reaches the report. The PDF builds, shows
// neither file, and nothing beside the report but the report itself changes.
TEST_F(LatexPdf, NoDocumentTextReadsOrWritesBesideTheReport) {
  TTempFolder dir("latex_hostile");
  fs::create_directory(dir.Dir() + "sub");
  std::ofstream(dir.Dir() + "canary.txt") << "LEAKEDBESIDE\n";
  std::ofstream(dir.Dir() + "sub/canary.txt") << "LEAKEDBELOW\n";
  std::ofstream(dir.Dir() + "victim.KOV") << "ORIGINAL\n";
  // What "\input canary" reads, as a name or header cut short would ask.
  std::ofstream(dir.Dir() + "canary.tex") << "LEAKEDTEX\n";
  const std::string escape = "\\input{canary.txt}\\input{sub/canary.txt}"
                             "\\immediate\\openout7=victim.KOV\\immediate\\write7{GONE}\\immediate\\closeout7";
  std::vector<std::string> hostile = {
      "^^5cinput{canary.txt}^^5cinput{sub/canary.txt}",
      "^^5cend{verbatim}^^5cinput{sub/canary.txt}",
      "\\catcode`\\^^M=13 \\catcode92=0 \\input{canary.txt}",
      "\\openout7=victim.KOV \\write7{GONE} \\closeout7",
      // Inside the mark-up of free text.
      "eta_\\input{canary.txt} x^{\\csname input\\endcsname{canary.txt}} T_$\\input canary $ v_dot_\\input{sub/canary.txt}"};
  for (int k = 1; k <= 127; k = k == 31 ? 127 : k + 1) {
    if (k == '\n' || k == '\r') continue;  // these end the line in any case
    hostile.push_back("\\end{verb" + std::string(1, static_cast<char>(k)) + "atim}" + escape + "\\begin{verbatim}");
  }
  // Each place in turn: a directive, a comment line, a comment after its
  // equation, a string, units.
  std::string doc;
  for (int place = 0; place < 5; ++place)
    for (size_t i = 0; i < hostile.size(); ++i) {
      const std::string& h = hostile[i];
      const std::string n = std::to_string(i);
      switch (place) {
        case 0: doc += "$WARNINGS ON '" + h + "'\n"; break;
        case 1: doc += "\"" + h + "\"\n"; break;
        case 2: doc += "x" + n + " = " + n + " \"" + h + "\"\n"; break;
        case 3: doc += "s" + n + "$ = '" + h + "'\n"; break;
        default: doc += "u" + n + " = 1 [" + h + "]\n";
      }
    }
  // Names of variables and the headers of lookup tables, which are set in
  // math with subscripts, superscripts and accents.
  const std::vector<std::string> names = {"a_$input", "b|$input", "T_$input_dot", "c_$input_$input",
                                          "d_$input|$input", "e_#%&~`"};
  // They go in a document of their own that solves, so that its tables are
  // written.
  std::string named;
  for (const std::string& name : names) named += name + " = 1\n";
  const std::vector<std::string> headers = {"a_[$input canary ]", "x|{$input canary }",
                                            "eta_$input canary _dot", "h_$input{canary}|$input canary ",
                                            "\\input{canary.txt}"};
  for (size_t i = 0; i < headers.size(); ++i) {
    const std::string file = "lk" + std::to_string(i) + ".txt";
    std::ofstream(dir.Dir() + file, std::ios::binary) << "1 -1\r\nF2 " << headers[i] << "\r\n111\r\n";
    named += "$OPENLOOKUP '" + file + "'\n";
  }
  std::ofstream(dir.Dir() + "names.txt", std::ios::binary) << named;
  std::ofstream(dir.Dir() + "doc.txt", std::ios::binary) << doc;
  // A table's name and a variable's units come from a macro.
  std::ofstream(dir.Dir() + "m.emf", std::ios::binary)
      << "OPEN doc.txt\n"
         "VARINFO x1 UNITS '\\end{verb\x01" "atim}\\input{canary.txt}'\n"
         "NEWTABLE '\\end{verb\x02" "atim}" << escape << "' Runs=2 x1 x2\n"
         "SAVE b.KOV\n";
  const kovtest::TToolRun made =
      RunCommand("sh -c \"cd '" + dir.Dir() + "' && " + KOVSOLVE_PATH + " --macro m.emf\"", dir);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // The same names and lookup tables stored in a document.
  std::ofstream(dir.Dir() + "n.emf") << "OPEN names.txt\nSOLVE\nSAVE n.KOV\n";
  const kovtest::TToolRun saved =
      RunCommand("sh -c \"cd '" + dir.Dir() + "' && " + KOVSOLVE_PATH + " --macro n.emf\"", dir);
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  const std::map<std::string, std::string> before = FilesBelow(dir);
  TTempFolder home("latex_hostile_home");
  for (const char* document : {"doc.txt", "b.KOV", "names.txt", "n.KOV"}) {
    SCOPED_TRACE(document);
    // In a home folder of its own, where a font made for the report would
    // be left.
    const kovtest::TToolRun r = RunCommand("sh -c \"cd '" + dir.Dir() + "' && HOME='" + home.Dir() + "' " +
                                               KOVSOLVE_PATH + " --latex --pdf " + document + " report.tex\"",
                                           dir);
    std::map<std::string, std::string> after = FilesBelow(dir);
    EXPECT_FALSE(after.erase("report.tex") == 0) << "the report is written";
    after.erase("report.pdf");
    std::string changed;
    for (const auto& [name, bytes] : after)
      if (!before.count(name) || before.at(name) != bytes) changed += name + " ";
    for (const auto& [name, bytes] : before)
      if (!after.count(name)) changed += name + " ";
    EXPECT_EQ(changed, "") << "files beside the report were written";
    EXPECT_EQ(r.err.find("was not built"), std::string::npos) << r.err;
    ASSERT_TRUE(fs::exists(dir.Dir() + "report.pdf")) << r.err;
    const std::string text = PdfText(dir.Dir() + "report.pdf", dir);
    EXPECT_EQ(text.find("LEAKED"), std::string::npos) << "a file was read into the PDF:\n" << text;
    EXPECT_NE(text.find(std::string(document).starts_with("n") ? "canary" : "verb"), std::string::npos)
        << "the texts print:\n" << text;
    EXPECT_TRUE(fs::is_empty(home.Path())) << "pdflatex made a font";
    // The report is kept beside the document: compiled there by a plain
    // pdflatex, which may read any file, it reads none of them either.
    fs::remove(dir.Dir() + "report.pdf");
    const kovtest::TToolRun plain = RunCommand(
        "sh -c \"cd '" + dir.Dir() + "' && HOME='" + home.Dir() +
            "' pdflatex -no-shell-escape -interaction=nonstopmode report.tex > /dev/null\"",
        dir);
    ASSERT_EQ(plain.exitCode, 0) << "the kept report compiles";
    EXPECT_TRUE(fs::is_empty(home.Path())) << "the installed fonts were not enough";
    const std::string kept = PdfText(dir.Dir() + "report.pdf", dir);
    EXPECT_EQ(kept.find("LEAKED"), std::string::npos) << "the kept report reads a file:\n" << kept;
    EXPECT_EQ(ReadAll(dir.Dir() + "victim.KOV"), "ORIGINAL\n");
    for (const char* ext : {".pdf", ".tex", ".aux", ".log"}) fs::remove(dir.Dir() + "report" + ext);
  }
}

// Comments, directives and units print as typed, whatever they hold, the
// mark-up of free text aside: a report is never refused for them, and its
// text is set in the installed fonts, with none made for it (a back quote
// and the lone accents of Latin-1 included).
TEST_F(LatexPdf, CommentsAndUnitsPrintAsTyped) {
  TTempFolder dir("latex_as_typed");
  TTempFolder home("latex_as_typed_home");
  std::ofstream(dir.Dir() + "doc.txt") << "x = 2 \"note _\"\n"
                                          "\"a _ b ^ c\"\n"
                                          "\"my_file_ end\"\n"
                                          "z = 4 [m^^2]\n"
                                          "w = 5 [m^2^2]\n"
                                          "$WARNINGS ON `x`\n"
                                          "\"it's `back` quoted \xC2\xB4\xC2\xA8\xC2\xAF\"\n"
                                          "\"!bold `too`\"\n";
  const std::string out = dir.Dir() + "report.tex";
  const kovtest::TToolRun r = RunCommand(
      "env HOME='" + home.Dir() + "' " + std::string(KOVSOLVE_PATH) + " --latex --pdf '" + dir.Dir() + "doc.txt' '" + out + "'", dir);
  EXPECT_EQ(r.err.find("was not built"), std::string::npos) << r.err;
  ASSERT_TRUE(fs::exists(dir.Dir() + "report.pdf")) << r.err;
  std::string squeezed;
  const std::string text = PdfText(dir.Dir() + "report.pdf", dir);
  for (char c : text)
    if (c != ' ') squeezed += c;
  for (const char* shown : {"note_", "ab^c", "myfileend", "[m^^2]", "[m^2^2]", "$WARNINGSON`x`", "it's`back`quoted",
                            "bold`too`"})
    EXPECT_NE(squeezed.find(shown), std::string::npos) << shown << "\n" << text;
  EXPECT_TRUE(fs::is_empty(home.Path())) << "pdflatex made a font";
  const kovtest::TToolRun fonts = RunCommand("pdffonts '" + dir.Dir() + "report.pdf'", dir);
  EXPECT_EQ(fonts.out.find("Type 3"), std::string::npos) << "a bitmap font:\n" << fonts.out;
}

// pdflatex runs without its shell escape, in a new private folder that holds
// only the report and its pictures, and may read and write only there,
// whatever the user's TeX configuration says; the PDF is then put beside the
// report and the folder removed. A file name that TeX would read as
// commands is refused before it runs.
TEST(LatexBatch, PdflatexRunsConfined) {
  TTempFolder dir("latex_confined");
  fs::create_directory(dir.Dir() + "bin");
  const std::string fake = dir.Dir() + "bin/pdflatex";
  std::ofstream(fake) << "#!/bin/sh\n"
                         "{ echo \"args $*\"; echo \"in=$openin_any out=$openout_any\"; echo \"cwd=$(pwd)\";\n"
                         "  echo \"output=$TEXMFOUTPUT inputs=$TEXINPUTS\"; echo \"mode=$(stat -c %a .)\";\n"
                         "  echo \"files=$(LC_ALL=C ls -A | tr '\\n' ' ')\"; } >> '" << dir.Dir() << "seen'\n"
                         "for a; do case $a in -jobname=*) job=${a#-jobname=};; esac; done\n"
                         "echo PDF > \"$job.pdf\"\n";
  fs::permissions(fake, fs::perms::owner_all);
  std::ofstream(dir.Dir() + "doc.txt") << "x = 2\n";
  const std::string env = "env PATH='" + dir.Dir() + "bin':\"$PATH\" openin_any=a openout_any=a TEXINPUTS='" +
                          dir.Dir() + "' ";
  const std::string run = env + KOVSOLVE_PATH + " --latex --pdf '" + dir.Dir() + "doc.txt' ";
  kovtest::TToolRun r = RunCommand(run + "'" + dir.Dir() + "report.tex'", dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string seen = ReadAll(dir.Dir() + "seen");
  EXPECT_NE(seen.find("args -no-shell-escape "), std::string::npos) << seen;
  EXPECT_NE(seen.find(" ./report.tex\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("in=p out=p"), std::string::npos) << seen;
  const size_t at = seen.find("cwd=");
  ASSERT_NE(at, std::string::npos) << seen;
  const std::string cwd = seen.substr(at + 4, seen.find('\n', at) - at - 4);
  EXPECT_NE(fs::path(cwd), dir.Path()) << "pdflatex ran in the report's folder";
  EXPECT_NE(seen.find("output=" + cwd + " inputs=\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("mode=700\nfiles=report.tex \n"), std::string::npos) << seen;
  EXPECT_FALSE(fs::exists(cwd)) << "the private folder stays";
  EXPECT_EQ(ReadAll(dir.Dir() + "report.pdf"), "PDF\n");
  // The pictures of a report go with it (the example leaves a variable
  // unknown on purpose; its report is made all the same).
  fs::remove(dir.Dir() + "seen");
  r = RunCommand(env + KOVSOLVE_PATH + " --latex --pdf '" + KOV_EXAMPLES_DIR + "/plot_tour.KOV' '" +
                     dir.Dir() + "plot.tex'",
                 dir);
  seen = ReadAll(dir.Dir() + "seen");
  EXPECT_NE(seen.find("files=plot.tex plot_P1.jpg plot_P2.jpg"), std::string::npos) << seen;
  fs::remove(dir.Dir() + "seen");
  r = RunCommand(run + "'" + dir.Dir() + "a\\input{x}.tex'", dir);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("holds a sign that LaTeX reads as a command"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.Dir() + "seen")) << "pdflatex ran";
}

// No file of a report replaces the document it reports, under its own name
// or through a link; a refused report writes nothing at all (no picture
// beside it either), says why and gives exit code 1. The solve's own output
// stays as it is.
TEST(LatexBatch, ARefusedReportWritesNothing) {
  TTempFolder dir("latex_refused");
  std::ofstream(dir.Dir() + "tank.txt") << "x = 2\ny = x^2\n";
  std::ofstream(dir.Dir() + "tank.pdf") << "x = 3\n";
  std::ofstream(dir.Dir() + "elsewhere.txt") << "ELSEWHERE\n";
  fs::create_hard_link(dir.Dir() + "tank.txt", dir.Dir() + "hard.tex");
  fs::create_symlink("tank.txt", dir.Dir() + "link.tex");
  fs::copy_file(std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV", dir.Dir() + "plot.KOV");
  fs::create_symlink("elsewhere.txt", dir.Dir() + "out.tex");
  const std::map<std::string, std::string> before = FilesBelow(dir);
  struct TCase {
    const char* Args;
    const char* Said;
    const char* Why;
  } cases[] = {
      {"--latex --pdf tank.txt tank.txt", "would replace the document being reported", "the report named as its document"},
      {"--latex tank.txt hard.tex", "would replace the document being reported", "a hard link to the document"},
      {"--latex tank.txt link.tex", "would replace the document being reported", "a symbolic link to the document"},
      {"--latex --pdf tank.pdf tank.tex", "The PDF of the report", "its PDF"},
      {"--latex plot.KOV out.tex", "not a regular file", "a symbolic link elsewhere, with plots to draw"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const kovtest::TToolRun r =
        RunCommand("sh -c \"cd '" + dir.Dir() + "' && " + KOVSOLVE_PATH + " " + c.Args + "\"", dir);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.Said), std::string::npos) << r.err;
    std::string changed;
    const std::map<std::string, std::string> after = FilesBelow(dir);
    for (const auto& [name, bytes] : after)
      if (!before.count(name) || before.at(name) != bytes) changed += name + " ";
    EXPECT_EQ(changed, "") << "a refused report writes nothing";
  }
  const kovtest::TToolRun r = RunCommand("sh -c \"cd '" + dir.Dir() + "' && " + KOVSOLVE_PATH +
                                             " --latex tank.txt tank.txt\"", dir);
  EXPECT_EQ(r.out, "x=2\ny=4\n") << "the solution is printed as ever";
}

// The report's title is the document's name: one whose letters the report
// cannot hold (beyond Windows-1252, or a byte that is not UTF-8) is written
// with "?" and said on standard error; a name it holds is written whole, and
// nothing is said. The solve's output and exit code stay as they are.
TEST(LatexBatch, ATitleTheReportCannotHoldIsSaid) {
  TTempFolder dir("latex_title");
  const struct {
    const char* Why;
    std::string Stem, Title;
    bool Said;
  } cases[] = {
      {"Windows-1252 letters that read as UTF-8", "Messung \xC3\x9C\xC2\xB0" "C", "Messung \xC3\x9C\xC2\xB0" "C", false},
      {"beyond Windows-1252", "\xD0\xA2\xD0\xB5\xD0\xBF\xD0\xBB\xD0\xBE", "?????", true},
      {"not UTF-8", "caf\xE9", "caf?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    std::ofstream(dir.Dir() + c.Stem + ".txt") << "x = 2\n";
    const kovtest::TToolRun r = RunCommand("sh -c \"cd '" + dir.Dir() + "' && " + KOVSOLVE_PATH +
                                               " --latex '" + c.Stem + ".txt' r.tex\"", dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "x=2\n");
    EXPECT_NE(ReadAll(dir.Dir() + "r.tex").find("\\bf \\mbox{" + c.Title + "}"), std::string::npos);
    EXPECT_EQ(r.err.find("that the report's title cannot hold") != std::string::npos, c.Said) << r.err;
  }
}

// The batch report takes the sections the report dialog keeps: the user's
// own "KOV_TEX.ini" when there is one, else the copy beside the program's
// data. One that leaves out the equations and the arrays leaves them out,
// the rest stays.
TEST(LatexBatch, TheDialogsSettingsFileChoosesTheSections) {
  TTempFolder dir("latex_settings");
  std::error_code ec;
  fs::copy(KOV_SOURCE_DATA_DIR, dir.Dir() + "data", fs::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::string text = dir.Dir() + "doc.txt";
  std::ofstream(text) << "x = 2\ny = 3*x\nA[1] = x\nA[2] = y\n";
  const std::string out = dir.Dir() + "report.tex";
  const std::string run = "env XDG_CONFIG_HOME='" + dir.Dir() + "config' KOV_DATA_DIR='" + dir.Dir() + "data/' " +
                          KOVSOLVE_PATH + " --latex '" + text + "' '" + out + "'";
  struct Case {
    const char* equationFlags;  // line 6 of the data folder's file: equations, numbers, one per line, ...
    const char* arrays;         // line 8: arrays and their columns
    bool usersOwn;              // the same lines in the user's file, the data folder's saying the opposite
    bool equations, arrayTable;
    const char* why;
  } cases[] = {
      {nullptr, nullptr, false, true, true, "no settings file: the dialog's defaults"},
      {"0 1 1 0 1 ", "0 8", false, false, false, "equations and arrays turned off"},
      {"1 1 1 0 1 ", "1 8", false, true, true, "both turned on"},
      {"0 1 1 0 1 ", "0 8", true, false, false, "the user's file before the data folder's"},
  };
  auto write = [&out](const std::string& ini, const char* flags, const char* arrays) {
    fs::create_directories(fs::path(ini).parent_path());
    std::ofstream f(ini, std::ios::binary);
    const std::string lines[] = {"1   //Version number: do not change", "", out, "Doc", "5.0 in",
                                 flags, "1 2", arrays, "8", "8", "0 8", "5.0 in",
                                 "10 0 1 75", "in 6.5 9 1.0 1.0", "1 1 1 "};
    for (const std::string& l : lines) f << l << "\r\n";
  };
  for (const Case& c : cases) {
    const std::string ini = dir.Dir() + "data/KOV_TEX.ini";
    const std::string own = dir.Dir() + "config/kovrix/KOV_TEX.ini";
    fs::remove(ini, ec);
    fs::remove(own, ec);
    if (c.usersOwn) {
      write(own, c.equationFlags, c.arrays);
      write(ini, "1 1 1 0 1 ", "1 8");
    } else if (c.equationFlags) {
      write(ini, c.equationFlags, c.arrays);
    }
    const kovtest::TToolRun r = RunCommand(run, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err << " " << c.why;
    const std::string tex = ReadAll(out);
    EXPECT_EQ(tex.find("\\subsection*{Equations}") != std::string::npos, c.equations) << c.why;
    EXPECT_EQ(tex.find("\\subsection*{Arrays}") != std::string::npos, c.arrayTable) << c.why << "\n" << tex;
    EXPECT_NE(tex.find("\\subsection*{Solution}"), std::string::npos) << c.why;
  }
}

// Units set automatically are set by the checks that showing a solution runs;
// the batch report runs them as the window does before its report dialog, so
// that a variable added to a length or equal to a sum of lengths is reported
// in metres as the dialog's report has it.
TEST(LatexBatch, UnitsSetAutomaticallyAreReported) {
  TTempFolder dir("latex_auto_units");
  struct TCase {
    const char* directive;
    bool metres;
    const char* why;
  } cases[] = {
      {"$AUTOSETUNITS ON", true, "units set automatically"},
      {"$AUTOSETUNITS OFF", false, "units left as typed"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string text = dir.Dir() + "sum.txt", out = dir.Dir() + "sum.tex";
    std::ofstream(text) << c.directive << "\nL = 2 [m]\nx = 3\nA = L + x\n";
    const kovtest::TToolRun r = RunKovsolve("--latex '" + text + "' '" + out + "'", dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "A=5\nL=2\nx=3\n") << "the solution is printed as ever";
    const std::string tex = ReadAll(out);
    EXPECT_NE(tex.find("L=2 \\rm\\left[m\\right]"), std::string::npos) << tex;
    for (const char* cell : {"A=5 \\rm", "x=3 \\rm"}) {
      const size_t at = tex.find(cell);
      ASSERT_NE(at, std::string::npos) << cell << "\n" << tex;
      const std::string metres = "\\left[m\\right]";
      EXPECT_EQ(tex.compare(at + std::strlen(cell), metres.size(), metres) == 0, c.metres) << cell;
    }
  }
}

}  // namespace
