// The text of a PDF file as pdftotext reads it, and its page count, for the
// tests that print to PDF files. Without pdftotext (poppler-utils) a test
// skips: PDF_TEXT_OR_SKIP.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <string>

namespace kovtest {

inline bool HavePdfToText() { return QFile::exists(QStringLiteral("/usr/bin/pdftotext")); }

// The text of File in reading order with its layout (columns kept apart
// by blanks); pages end with a form feed.
inline std::string PdfText(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
  if (!p.waitForFinished(60000)) return std::string();
  return p.readAllStandardOutput().toStdString();
}

// The pages of a PDF file written by Qt: its page objects.
inline int PdfPages(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  return static_cast<int>(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// The text without its blanks: pdftotext finds blanks from the gaps between
// glyphs, so whether "x = 3" reads with or without them depends on the font,
// not on what was printed.
inline std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// Pages that Lines print lines fill in a print job of LinesPerPage lines a
// page: the header takes lines 1 to 4 and the last three lines stay empty,
// so the first page holds LinesPerPage - 7 lines and a continuation page,
// whose first line is left blank, one fewer.
inline int JobPagesForLines(int lines, int linesPerPage) {
  const int first = linesPerPage - 7, next = linesPerPage - 8;
  if (lines <= first) return 1;
  return 1 + (lines - first + next - 1) / next;
}

}  // namespace kovtest

#define PDF_TEXT_OR_SKIP()                                                        \
  do {                                                                            \
    if (!kovtest::HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed"; \
  } while (0)
