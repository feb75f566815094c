#include "views/ui/LatexPdfBuild.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/BinaryIO.h"
#include "core/FileReplace.h"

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
    const QFileInfo f(QString::fromStdString(preferred));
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
      if (line.rfind("! ", 0) == 0) error = line;
      continue;
    }
    if (line.rfind("l.", 0) == 0) return error + " (" + line + ")";
  }
  return error;
}

TPdfBuildResult BuildLatexPdf(const std::string& pdflatex, const std::string& latexFile,
                              int timeLimitMs) {
  namespace fs = std::filesystem;
  TPdfBuildResult r;
  const fs::path tex = fs::absolute(fs::path(latexFile));
  const fs::path folder = tex.parent_path();
  const fs::path stem = tex.parent_path() / tex.stem();
  r.PdfFile = fs::path(stem).replace_extension(".pdf").string();
  // pdflatex writes under a job name of its own; the PDF replaces the old one
  // only when the build succeeded, so a failed build keeps the last good PDF.
  const std::string job = tex.stem().string() + "-part" + std::to_string(::getpid());
  const fs::path built = folder / (job + ".pdf");
  std::error_code ec;
  auto removeJobFiles = [&] {
    for (const char* ext : {".pdf", ".aux", ".log"}) fs::remove(folder / (job + ext), ec);
  };
  auto fail = [&](const std::string& problem) {
    // The log stays under the report's own name, for the user to read.
    fs::rename(folder / (job + ".log"), fs::path(stem).replace_extension(".log"), ec);
    removeJobFiles();
    r.Problem = problem;
    return r;
  };
  if (pdflatex.empty()) {
    r.Problem = "pdflatex was not found";
    return r;
  }
  // pdflatex reads its file name as TeX text: a name with a sign TeX takes
  // for its own would be run, not read.
  const std::string name = tex.filename().string();
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\\{}$&#%^~\"").find(c) != std::string_view::npos) {
      r.Problem = "the file name " + name + " holds a sign that LaTeX reads as a command";
      return r;
    }
  for (int pass = 1; pass <= 2; ++pass) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder.string()));
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A report reads and writes only in its own folder and runs nothing,
    // whatever the user's TeX configuration allows.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("openin_any"), QStringLiteral("p"));
    env.insert(QStringLiteral("openout_any"), QStringLiteral("p"));
    env.insert(QStringLiteral("shell_escape"), QStringLiteral("f"));
    p.setProcessEnvironment(env);
    // Never waits for an answer on the terminal: an error ends the run. The
    // name after "./" cannot be taken for an option.
    p.start(QString::fromStdString(pdflatex),
            {QStringLiteral("-no-shell-escape"), QStringLiteral("-interaction=nonstopmode"),
             QStringLiteral("-halt-on-error"), QStringLiteral("-jobname=") + QString::fromStdString(job),
             QString::fromStdString("./" + name)});
    if (!p.waitForStarted(10000)) return fail("pdflatex could not be started: " + p.errorString().toStdString());
    p.closeWriteChannel();
    if (!p.waitForFinished(timeLimitMs)) {
      p.kill();
      p.waitForFinished(5000);
      return fail("pdflatex did not finish within " + std::to_string(timeLimitMs / 1000) + " s");
    }
    const std::string log = ReadAll(folder / (job + ".log"));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !fs::exists(built)) {
      const std::string first = FirstLatexError(log);
      return fail(first.empty() ? "pdflatex ended with exit code " + std::to_string(p.exitCode()) : first);
    }
    if (log.find("Rerun LaTeX") == std::string::npos && log.find("Rerun to get") == std::string::npos)
      break;
  }
  std::vector<uint8_t> pdf;
  int io = 0;
  if (!ReadFileBytes(built.string(), pdf, io) || !WriteFileReplacing(r.PdfFile, pdf, io)) {
    std::string message;
    WriteFailureMessage(r.PdfFile, io, message);
    return fail(message);
  }
  removeJobFiles();
  r.Ok = true;
  return r;
}

bool ShowPdf(const std::string& pdfFile) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(pdfFile)));
}

}  // namespace kov
