#include "views/ui/LatexPdfBuild.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/QuotedParam.h"
#include "core/ui/DesktopOpener.h"
#include "core/BinaryIO.h"
#include "core/DataText.h"
#include "core/FileReplace.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/NotedFileNames.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string FindPdfLatex(const std::string& preferred) {
  if (!preferred.empty()) {
    const QFileInfo f(FromFileName(preferred));
    if (f.isFile() && f.isExecutable()) return preferred;
  }
  return QStandardPaths::findExecutable(QStringLiteral("pdflatex")).toStdString();
}

std::string FirstLatexError(const std::string& log) {
  std::istringstream in(log);
  std::string line, error;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (error.empty()) {
      // An error starts its line; one that the program itself writes on
      // its terminal may follow the name of the file it was reading, as in
      // "(/usr/.../file.def)! Unable to read an entire line".
      const size_t at = line.rfind("! ", 0) == 0 ? 0 : line.find(")! ");
      if (at == std::string::npos) continue;
      error = line.substr(line[at] == ')' ? at + 1 : at);
      continue;
    }
    if (line.rfind("l.", 0) == 0) return error + " (" + line + ")";
  }
  return error;
}

namespace {

// Where Text (a LaTeX report) has its first line of at least Limit
// characters: "line N of the report is M characters long"; empty when none.
std::string LongLineOfReport(const std::string& text, size_t limit) {
  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end - start >= limit)
      return "line " + std::to_string(number) + " of the report is " + std::to_string(end - start) +
             " characters long";
    start = end + 1;
  }
  return {};
}

// A new folder of the user's own (mode 0700) under the temporary folder;
// empty when none can be made.
std::filesystem::path PrivateFolder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "kovtex-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

// Copies a regular file (never what a link points at) into Folder, under
// its own name or under As.
bool CopyInto(const std::filesystem::path& file, const std::filesystem::path& folder,
              const std::filesystem::path& as = {}) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) return false;
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!ReadFileBytes(file.string(), bytes, io)) return false;
  return WriteFileReplacing((folder / (as.empty() ? file.filename() : as)).string(), bytes, io);
}

}  // namespace

TPdfBuildResult BuildLatexPdf(const std::string& pdflatex, const std::string& latexFile,
                              const std::vector<std::string>& pictures, int timeLimitMs) {
  namespace fs = std::filesystem;
  TPdfBuildResult r;
  // The report's name as the file system has it, whatever its bytes.
  const fs::path tex = fs::absolute(fs::path(latexFile));
  // Only the last extension gives way: "notes.2024.tex" is built into
  // "notes.2024.pdf", never into a neighbour "notes.pdf".
  const std::string stem = (tex.parent_path() / tex.stem()).string();
  r.PdfFile = stem + ".pdf";
  if (pdflatex.empty()) {
    r.Problem = "pdflatex was not found";
    return r;
  }
  // pdflatex reads its file name as TeX text: a name with a sign TeX takes
  // for its own would be run, not read.
  const std::string name = tex.filename().string();
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\\{}$&#%^~\"").find(c) != std::string_view::npos) {
      r.Problem = "the file name " + NotedFileName(name) + " holds a sign that LaTeX reads as a command";
      return r;
    }
  // pdflatex works in a folder of its own that holds only the report and
  // its pictures: the report's folder and what lies beside it are out of
  // its reach, to read as to write.
  const fs::path work = PrivateFolder();
  if (work.empty()) {
    r.Problem = "no private folder for pdflatex could be made: " + std::string(std::strerror(errno));
    return r;
  }
  std::error_code ec;
  struct TRemove {
    fs::path Folder;
    ~TRemove() {
      std::error_code e;
      fs::remove_all(Folder, e);
    }
  } removeWork{work};
  // pdflatex is given its names as Unicode text: a report whose name is not
  // UTF-8 (bytes of another encoding, which the file system allows) is built
  // in the private folder under a name that is, and its PDF still goes
  // beside it under its own name.
  const bool plainName = IsValidUtf8(name);
  const std::string job = plainName ? tex.stem().string() : std::string("report");
  const std::string texInWork = plainName ? name : job + ".tex";
  if (!CopyInto(tex, work, texInWork)) {
    r.Problem = "the LaTeX file " + NotedFileName(tex.string()) + " cannot be read";
    return r;
  }
  for (const std::string& picture : pictures) CopyInto(fs::absolute(fs::path(picture), ec), work);
  const fs::path built = work / (job + ".pdf");
  auto fail = [&](const std::string& problem) {
    // The log goes beside the report, for the user to read.
    std::vector<uint8_t> log;
    int io = 0;
    if (ReadFileBytes((work / (job + ".log")).string(), log, io))
      WriteFileReplacing(stem + ".log", log, io);
    r.Problem = problem;
    return r;
  };
  for (int pass = 1; pass <= 2; ++pass) {
    QProcess p;
    p.setWorkingDirectory(FromFileName(work.string()));
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Reads and writes only in its folder and runs nothing, whatever the
    // user's TeX configuration allows; no search path leads out of it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("openin_any"), QStringLiteral("p"));
    env.insert(QStringLiteral("openout_any"), QStringLiteral("p"));
    env.insert(QStringLiteral("shell_escape"), QStringLiteral("f"));
    env.insert(QStringLiteral("TEXMFOUTPUT"), FromFileName(work.string()));
    // Makes no fonts: a font that is not installed would be made as a bitmap
    // into the user's home folder, outside the private one.
    env.insert(QStringLiteral("MKTEXPK"), QStringLiteral("0"));
    env.insert(QStringLiteral("MKTEXTFM"), QStringLiteral("0"));
    env.remove(QStringLiteral("TEXINPUTS"));
    p.setProcessEnvironment(env);
    // Never waits for an answer on the terminal: an error ends the run. The
    // name after "./" cannot be taken for an option.
    p.start(FromFileName(pdflatex),
            {QStringLiteral("-no-shell-escape"), QStringLiteral("-interaction=nonstopmode"),
             QStringLiteral("-halt-on-error"), QStringLiteral("-jobname=") + FromFileName(job),
             FromFileName("./" + texInWork)});
    if (!p.waitForStarted(10000)) return fail("pdflatex could not be started: " + Utf8ToText(p.errorString().toStdString()));
    p.closeWriteChannel();
    if (!p.waitForFinished(timeLimitMs)) {
      p.kill();
      p.waitForFinished(5000);
      return fail("pdflatex did not finish within " + std::to_string(timeLimitMs / 1000) + " s");
    }
    const std::string log = ReadAll(work / (job + ".log"));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !fs::exists(built)) {
      // The log names the error and the line of the report; an error that
      // stops pdflatex before it can write its log (a line longer than its
      // buffer) is found in what it said on its terminal.
      std::string first = FirstLatexError(log);
      if (first.empty()) first = FirstLatexError(p.readAll().toStdString());
      const size_t bufsize = first.find("bufsize=");
      const size_t limit = bufsize == std::string::npos ? 0 : std::strtoul(first.c_str() + bufsize + 8, nullptr, 10);
      if (limit > 0) {
        const std::string where = LongLineOfReport(ReadAll(tex), limit);
        if (!where.empty()) first += " (" + where + ")";
      }
      // pdflatex writes its log in UTF-8; Problem is the program's text.
      return fail(first.empty() ? "pdflatex ended with exit code " + std::to_string(p.exitCode())
                                : Utf8ToText(first));
    }
    if (log.find("Rerun LaTeX") == std::string::npos && log.find("Rerun to get") == std::string::npos)
      break;
  }
  std::vector<uint8_t> pdf;
  int io = 0;
  if (!ReadFileBytes(built.string(), pdf, io) || !WriteFileReplacing(r.PdfFile, pdf, io)) {
    std::string message;
    WriteFailureMessage(r.PdfFile, io, message);
    r.Problem = message;
    return r;
  }
  r.Ok = true;
  return r;
}

bool ShowPdf(const std::string& pdfFile) { return OpenFileOnDesktop(pdfFile); }

}  // namespace kov
