// Headless solve driver: kovsolve FILE  |  kovsolve --check FILE
// Compiles and solves an equations text as the Solve command does (factory
// settings, batch mode) and prints NAME=VALUE per variable; on failure prints
// "Error N: text" on stderr and exits 1; an error said on the way (an
// "Error: text" line, such as a --library that cannot be loaded) lets the
// work go on and makes the exit code 1 at its end. --check prints the
// statistics line.
// The warnings the calculation leaves (property correlations used outside
// their range, the WARNING procedure, ...) go to stderr as "Warning: text"
// lines; they do not change the exit status.
// --library LIB (repeatable) loads a library of the user's routines before
// the text is compiled: a compiled library (.dlf, .dlp, .fdl, .dll or .so) or
// a library text of Functions, Procedures and Modules (.lib or any other
// extension). A compiled library runs native code, so it is loaded only when
// the person running kovsolve names it, never because the equations text
// names it. --userlib FOLDER reads FOLDER as the program's start-up reads its
// user library folders, through the same routine: every library of FOLDER
// and its subfolders that the user's list of libraries does not switch off,
// the property files of real fluids (".MHE") and ideal gases (".IDG") in
// FOLDER and its "mhe Property Files" folder (counted first, so that the
// substance table has room for them), and its folders searched for files
// (kovsolve does not scan the program's own folders by itself).
// A document file (".KOV", or ".KOZ" compressed) is read as the program opens
// it, with its guesses, limits, units and settings, and then solved.
// --varinfo FILE.VAR (repeatable) applies a variable-information file (as the
// Variable Information dialog saves it) before the solve: guesses, limits,
// formats and units, as if the text began by including it.
// Every message of the run goes to stderr, also after a solution; a message
// that concerns an equation is followed by "Line L: " and the equation.
// --macro FILE.emf runs a macro file as the program does in batch mode and
// prints the variables, the propagated uncertainties and the parametric
// tables' cells it left; the run log goes to stderr, and a macro that stopped
// on an error ends it with "Error N: text" and exit code 1. An error that
// lets the macro go on (an "Error: text" line, or an error line of a plot
// command) gives exit code 1 at the end of the run.
// --latex FILE OUT.tex also writes the LaTeX report of the solved problem
// (with the plot pictures beside it) as the report dialog does with the
// choices it keeps in "KOV_TEX.ini" (its defaults when there is none) and
// the tables the document chose for printing; --pdf
// then builds OUT.pdf with pdflatex. The solve's own output is unchanged; a
// report or PDF that cannot be made is said on stderr and gives exit code 1.
// --help (or -h) prints the usage on stdout. A word that begins with "-" and
// is no option, or an option without its argument, is refused with its name
// and the usage on stderr and exit code 2, as is any other misuse.
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/BatchSolve.h"
#include "app/OutsideControl.h"
#include "app/PaintModule.h"
#include "app/DocumentFile.h"
#include "app/UserLibraryFolder.h"
#include "compiler/LibraryFiles.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "core/BinaryIO.h"
#include "core/FluidTable.h"
#include "core/Globals.h"
#include "core/MessageTally.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/NotedFileNames.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "macro/MacroBatch.h"
#include "macro/MacroRunner.h"
#include "solver/OutsideCalls.h"
#include "views/LatexSettings.h"
#include "views/SolutionExport.h"

namespace {

// The largest equations text read: far more than a person writes, and the
// editor's positions are 32-bit.
constexpr size_t MaxTextBytes = 64u * 1024u * 1024u;

// Reads the text of File into Bytes. Only a regular file is read (a folder
// cannot be, and a device or a pipe may never end), and only up to
// MaxTextBytes; otherwise Problem says why, in words that follow the name.
// What names the kind of file that was expected ("the equations text file").
bool ReadTextFile(const char* file, const char* what, std::string& bytes, std::string& problem) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(fs::path(file), ec)) {
    problem = "cannot be read: no such file";
    return false;
  }
  const std::string kind = kov::NonRegularFileKind(file);
  if (!kind.empty()) {
    problem = "is " + (kind.rfind("not ", 0) == 0 ? kind : kind + ", not a regular file") +
              ": give " + what;
    return false;
  }
  const std::uintmax_t size = fs::file_size(fs::path(file), ec);
  if (!ec && size > MaxTextBytes) {
    problem = "is too large: " + std::to_string(size) + " bytes, at most " +
              std::to_string(MaxTextBytes) + " are read";
    return false;
  }
  // One byte more than the limit tells a text that grew while it was read.
  std::vector<uint8_t> data;
  int io = 0;
  if (!kov::ReadFileBytes(file, data, io, MaxTextBytes + 1)) {
    problem = std::string("cannot be read: ") +
              (io == 5 ? "access denied" : io == 2 ? "no such file" : "read error");
    return false;
  }
  if (data.size() > MaxTextBytes) {
    problem = "is too large: at most " + std::to_string(MaxTextBytes) + " bytes are read";
    return false;
  }
  bytes.assign(reinterpret_cast<const char*>(data.data()), data.size());  // one block copy
  return true;
}

// Loads the libraries the command line names (a failure has shown its
// message on stderr; the work goes on and fails where it calls them).
void LoadNamedLibraries(const std::vector<std::string>& libraries,
                        const std::vector<std::string>& libraryFolders) {
  // The folders are read by the program's own start-up step, as its user
  // library folders are: their property files counted and added (the
  // substance table is made afresh, before anything is compiled), the
  // user's list of libraries obeyed, their folders searched for files.
  if (!libraryFolders.empty()) kov::ReadUserLibraries(kov::NamedUserLibraryFolders(libraryFolders));
  // The named libraries then, as Load Library after the program's start.
  for (const std::string& lib : libraries) {
    if (!kov::LoadLibraryFile(lib, false)) kov::Run.ErrorCode = 0;
    kov::SortUserRoutines(1, kov::Workspace.RoutineCount);
  }
}

// kovsolve --macro FILE.emf
int RunMacroFile(const char* exe, const char* macro, const std::vector<std::string>& libraries,
                 const std::vector<std::string>& libraryFolders) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(macro), ec)) {
    std::fprintf(stderr, "kovsolve: %s cannot be read: %s\n", macro,
                 fs::exists(fs::path(macro), ec) ? "not a regular file" : "no such file");
    return 2;
  }
  kov::HeadlessUI().EchoToStderr = true;
  kov::StartBatchEngine(kov::FindDataFolder(exe));
  LoadNamedLibraries(libraries, libraryFolders);
  kov::HeadlessUI().EchoToStderr = false;
  kov::InstallMacroHooks();
  kov::InstallBatchDiagramInputs();
  // A macro's SAVESOL writes the solution as the Solution window saves it.
  kov::SetSolutionSaver(&kov::SaveSolution);
  // A macro's SAVEPLOT paints the plot offscreen, and its PRINT writes a
  // PDF file, through the painter module loaded when first needed.
  kov::InstallPaintingOnDemand();
  // A macro starts on an empty document, as the program does.
  kov::LoadEquationsText(std::string());
  const kov::TMacroBatchResult r = kov::RunMacroBatch(macro);
  std::fwrite(r.Output.data(), 1, r.Output.size(), stdout);
  std::fwrite(r.ErrorOutput.data(), 1, r.ErrorOutput.size(), stderr);
  kov::StopBatchEngineForExit();
  // A library that could not be loaded was an error too, said before the run.
  if (r.ExitCode == 0 && kov::ErrorsReported() > 0) return 1;
  return r.ExitCode;
}

// The LaTeX report (and its PDF) of the problem just solved; 0 when done.
// Out is the name as the user gave it (for the messages), OutPath its full name.
// DocumentPath is the full name of the document, which no file of the report
// may replace.
int WriteLatexReportFile(const char* document, const std::string& documentPath, const std::string& out,
                         const std::string& outPath, bool pdf) {
  namespace fs = std::filesystem;
  kov::TLatexDialogSettings s;
  s.LatexFileName = outPath;
  // The file system's name as the program's text.
  const std::string stem = fs::path(document).stem().string();
  s.Title = kov::FileNameText(stem);
  const std::string titleOfName = s.Title;
  // The sections and layout chosen last in the report dialog, when it kept
  // them; otherwise the dialog's defaults.
  kov::ReadLatexSettingsFile(kov::LatexSettingsFileToRead(), s);
  // A title whose letters the report cannot hold shows each as "?": said, as
  // the report dialog says it, not left for the reader of the PDF to find.
  std::string why;
  kov::LatexTitleOfDocument(stem, why);
  if (!why.empty() && s.Title == titleOfName)
    std::fprintf(stderr, "Warning: %s\n", kov::TextToUtf8(why).c_str());
  kov::LimitLatexSettingsToWorkspace(s);
  s.MakePdf = pdf;
  s.DocumentFile = documentPath;
  kov::TLatexPictureWriters pictures;
  // A plot whose picture cannot be written is left out of the report, and
  // the run says which picture and fails.
  std::vector<std::pair<int, std::string>> notWritten;
  pictures.Plot = [&notWritten](int n, const std::string& path, int quality) {
    const kov::TPaintModuleEntries* painter = kov::PaintModule();
    std::string param;
    const bool written = painter && painter->WritePlotPicture(n, path, param, quality) == 0;
    if (!written) notWritten.emplace_back(n, path);
    return written;
  };
  std::vector<std::string> images;
  kov::Run.ErrorCode = 0;
  kov::ForgetReportedMessage();
  if (!kov::WriteWorkspaceLatexReport(s, pictures, images)) {
    kov::Run.ErrorCode = 0;
    // The report said why (the file and the cause), as for the PDF.
    // Messages are the program's text (Windows-1252); the terminal reads UTF-8,
    // a file's name in them as the file system has it.
    const std::string why = kov::MessageTextToUtf8(kov::LastReportedMessage());
    std::fprintf(stderr, "kovsolve: the LaTeX report %s cannot be written%s%s\n", out.c_str(),
                 why.empty() ? "" : ": ", why.c_str());
    return 1;
  }
  kov::Run.ErrorCode = 0;
  for (const auto& [plot, path] : notWritten) {
    // The picture's name prints as the file system has it, also beyond
    // Windows-1252.
    kov::SetMessageParam(1, kov::NotedFileName(path));
    kov::SetMessageParam(2, std::to_string(plot));
    std::fprintf(stderr, "kovsolve: %s\n",
                 kov::MessageTextToUtf8(kov::MessageText(kov::msgReportPictureNotWritten)).c_str());
  }
  const int picturesStatus = notWritten.empty() ? 0 : 1;
  if (!pdf) return picturesStatus;
  const kov::TPaintModuleEntries* painter = kov::PaintModule();
  if (!painter) {
    const std::string why = kov::MessageTextToUtf8(kov::MessageText(kov::Run.ErrorCode));
    kov::Run.ErrorCode = 0;
    std::fprintf(stderr, "kovsolve: %s No PDF is built.\n", why.c_str());
    return 1;
  }
  const std::string pdflatex = painter->FindPdfLatex(s.PdfLatexPath);
  if (pdflatex.empty()) {
    std::fprintf(stderr, "kovsolve: pdflatex was not found on the PATH: no PDF is built\n");
    return 1;
  }
  std::string problem;
  if (!painter->BuildLatexPdf(pdflatex, s.LatexFileName, images, problem)) {
    std::fprintf(stderr, "kovsolve: the PDF of %s was not built: %s\n", out.c_str(),
                 kov::MessageTextToUtf8(problem).c_str());
    return 1;
  }
  return picturesStatus;
}

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: kovsolve [--check] [--library LIB]... [--userlib FOLDER]... "
               "[--varinfo FILE.VAR]... FILE\n"
               "       kovsolve [--library LIB]... [--userlib FOLDER]... [--varinfo FILE.VAR]... "
               "--latex [--pdf] FILE OUT.tex\n"
               "       kovsolve [--library LIB]... [--userlib FOLDER]... --macro FILE.emf\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false, help = false;
  const char* file = nullptr;
  const char* macroFile = nullptr;
  const char* latexOut = nullptr;
  bool latex = false, pdf = false;
  std::vector<std::string> libraries, libraryFolders, varInfoFiles;
  // An option that takes the next argument (whatever it looks like) and what
  // that argument is.
  const struct {
    const char* option;
    const char* needs;
  } withArgument[] = {{"--varinfo", "a file name"},
                      {"--library", "a file name"},
                      {"--macro", "a file name"},
                      {"--userlib", "a folder name"}};
  std::string misuse;  // what is wrong with the command line, said before the usage
  for (int i = 1; i < argc && misuse.empty(); ++i) {
    const char* needs = nullptr;
    for (const auto& o : withArgument)
      if (std::strcmp(argv[i], o.option) == 0) needs = o.needs;
    if (needs && i + 1 >= argc) misuse = std::string(argv[i]) + " needs " + needs;
    else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) help = true;
    else if (std::strcmp(argv[i], "--check") == 0) check = true;
    else if (std::strcmp(argv[i], "--varinfo") == 0) varInfoFiles.push_back(argv[++i]);
    else if (std::strcmp(argv[i], "--library") == 0) libraries.push_back(argv[++i]);
    else if (std::strcmp(argv[i], "--macro") == 0) macroFile = argv[++i];
    else if (std::strcmp(argv[i], "--userlib") == 0) libraryFolders.push_back(argv[++i]);
    else if (std::strcmp(argv[i], "--latex") == 0) latex = true;
    else if (std::strcmp(argv[i], "--pdf") == 0) pdf = true;
    // A word that looks like an option is not taken for a file name (a file
    // whose name begins with "-" is given as ./-name).
    else if (argv[i][0] == '-') misuse = std::string("unknown option ") + argv[i];
    else if (!file) file = argv[i];
    else if (latex && !latexOut) latexOut = argv[i];
    else file = nullptr, i = argc;
  }
  if (help) {
    PrintUsage(stdout);
    return 0;
  }
  if (!misuse.empty()) {
    std::fprintf(stderr, "kovsolve: %s\n", misuse.c_str());
    PrintUsage(stderr);
    return 2;
  }
  if (macroFile && !file) return RunMacroFile(argv[0], macroFile, libraries, libraryFolders);
  if (!file || macroFile || latex != (latexOut != nullptr) || (pdf && !latex) || (latex && check)) {
    PrintUsage(stderr);
    return 2;
  }
  // A name on the command line is the user's, taken from the folder the user
  // runs kovsolve in, whatever the run does with the current folder later.
  std::string latexPath;
  if (latexOut) {
    std::error_code ec;
    latexPath = std::filesystem::absolute(std::filesystem::path(latexOut), ec).string();
  }
  const std::string extension = kov::DocumentExtension(file);
  const bool document = extension == ".KOV" || extension == ".KOZ";
  std::string bytes, problem;
  if (!document && !ReadTextFile(file, "the equations text file", bytes, problem)) {
    std::fprintf(stderr, "kovsolve: %s %s\n", file, problem.c_str());
    return 2;
  }
  std::vector<std::string> varInfoTexts(varInfoFiles.size());
  for (size_t i = 0; i < varInfoFiles.size(); ++i) {
    const char* name = varInfoFiles[i].c_str();
    if (!ReadTextFile(name, "the variable information file", varInfoTexts[i], problem)) {
      std::fprintf(stderr, "kovsolve: %s %s\n", name, problem.c_str());
      return 2;
    }
  }
  // What start-up reports (a missing or damaged data file) goes to stderr:
  // the run log of the solve below starts empty and would lose it.
  kov::HeadlessUI().EchoToStderr = true;
  kov::StartBatchEngine(kov::FindDataFolder(argv[0]));
  // A library that fails has shown its message (on stderr); the text is
  // solved all the same and fails where it calls what is missing.
  LoadNamedLibraries(libraries, libraryFolders);
  kov::HeadlessUI().EchoToStderr = false;
  // An included file named without a folder is looked for beside the text.
  std::string path = file;
  const size_t slash = path.find_last_of('/');
  kov::AddBatchSearchFolder(slash == std::string::npos ? std::string("./")
                                                       : path.substr(0, slash + 1));
  // The document is read in its own folder, as the program opens it: the
  // relative names it reads ($INCLUDE, $IMPORT, $OPENLOOKUP) are its own,
  // wherever kovsolve was started.
  std::error_code absolute;
  const std::string documentPath = std::filesystem::absolute(std::filesystem::path(file), absolute).string();
  std::filesystem::current_path(std::filesystem::path(documentPath).parent_path(), absolute);
  kov::TBatchResult r;
  if (document) {
    kov::InstallBatchDiagramInputs();
    // A document brings its own guesses, limits, units and settings.
    kov::HeadlessUI().EchoToStderr = true;
    const kov::TDocumentRead read = kov::ReadDocumentFile(false, documentPath);
    kov::HeadlessUI().EchoToStderr = false;
    if (read == kov::TDocumentRead::NotRead) {
      std::fprintf(stderr, "kovsolve: %s cannot be read as a document\n", file);
      kov::StopBatchEngineForExit();
      return 2;
    }
    // A document read only in part is not the user's problem: solving it
    // would give the answer of another one (its guesses and limits missing).
    if (read == kov::TDocumentRead::Incomplete) {
      std::fprintf(stderr, "kovsolve: %s was read only in part, and is not solved\n", file);
      kov::StopBatchEngineForExit();
      return 1;
    }
  } else {
    kov::LoadEquationsText(bytes);
    // The editor holds the text now; the file's copy would stay for the whole run.
    std::string().swap(bytes);
    // The text is a document read from its folder: what it writes by itself
    // stays there unless the user agrees.
    kov::Workspace.Document.FileName = documentPath;
  }
  // The variable information holds for this solve, file after file; a file
  // that is not one stops the run before anything is solved.
  for (size_t i = 0; i < varInfoFiles.size(); ++i) {
    if (!kov::ApplyVarInfoBytes(kov::NotedFileName(varInfoFiles[i]), varInfoTexts[i], problem)) {
      std::fprintf(stderr, "kovsolve: %s\n", kov::MessageTextToUtf8(problem).c_str());
      kov::StopBatchEngineForExit();
      return 2;
    }
  }
  r = kov::SolveLoadedWorkspace(check);
  int latexStatus = 0;
  if (latex) {
    kov::InstallPaintingOnDemand();
    // The window shows a solution before its report can be made, and showing
    // it sets the units that are set automatically: the report has them.
    if (r.ExitCode == 0) kov::PrepareSolutionAsShown();
    latexStatus = WriteLatexReportFile(file, documentPath, latexOut, latexPath, pdf);
  }
  // Texts for people are written as UTF-8, a file's name in a message as the
  // file system has it.
  const std::string out = kov::TextToUtf8(r.Output), err = kov::MessageTextToUtf8(r.ErrorOutput);
  const std::string warnings = kov::MessageTextToUtf8(r.WarningOutput);
  const std::string messages = kov::MessageTextToUtf8(r.MessageOutput);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(messages.data(), 1, messages.size(), stderr);
  std::fwrite(warnings.data(), 1, warnings.size(), stderr);
  std::fwrite(err.data(), 1, err.size(), stderr);
  kov::StopBatchEngineForExit();
  if (r.ExitCode != 0) return r.ExitCode;
  if (latexStatus != 0) return latexStatus;
  // An error said on the way (a library that could not be loaded, a message
  // of the solve) is a failure, even where the work went on to a solution.
  return kov::ErrorsReported() > 0 ? 1 : 0;
}
