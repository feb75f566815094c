// The settings file of the LaTeX report dialog: the lines it writes for the
// dialog's defaults and how a file reads back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "core/NotedFileNames.h"
#include "views/LatexSettings.h"

namespace kov {
namespace {

TEST(LatexSettings, DefaultsWriteTheFifteenLines) {
  const std::vector<std::string> l = LatexSettingsLines(TLatexDialogSettings{});
  ASSERT_EQ(l.size(), 15u);
  EXPECT_EQ(l[0], "1   //Version number: do not change");
  EXPECT_EQ(l[2], "KOVLatex.tex");
  EXPECT_EQ(l[4], "5.0 in");
  EXPECT_EQ(l[5], "1 1 1 0 1 ") << "equations, numbers, one per line, comments apart, left";
  EXPECT_EQ(l[6], "1 2");
  EXPECT_EQ(l[7], "1 8");
  EXPECT_EQ(l[8], "8");
  EXPECT_EQ(l[10], "0 8");
  EXPECT_EQ(l[12], "10 0 1 75");
  EXPECT_EQ(l[13], "in 6.5 9 1.0 1.0");
  EXPECT_EQ(l[14], "1 1 1 ");
}

TEST(LatexSettings, ReadBack) {
  TLatexDialogSettings s;
  s.PdfLatexPath = "/opt/tex/pdflatex";
  s.Title = "Pump";
  s.LineNumbers = false;
  s.LeftJustified = false;
  s.SolutionColumns = 3;
  s.LookupColumns = 5;
  s.PlotWidth = "12";
  s.PlotUnit = "cm";
  s.Colour = true;
  s.NumberPages = false;
  s.JpegQuality = 90;
  s.TopMargin = "2.54";
  s.Landscape = true;
  s.ShowPdf = false;
  const std::vector<std::string> lines = LatexSettingsLines(s);
  TLatexDialogSettings r;
  ApplyLatexSettingsLines(lines, r, '.');
  EXPECT_EQ(LatexSettingsLines(r), lines);
  TLatexDialogSettings other;
  other.LatexFileName = "other.tex";
  ApplyLatexSettingsLines(lines, other, '.');
  EXPECT_EQ(other.Title, "") << "the title belongs to the file it was written for";
}

// Lengths written under one separator read under the other: the plot and
// diagram widths as the page values, so that the dialog shows them in the
// reader's separator.
TEST(LatexSettings, LengthsFollowTheReadersSeparator) {
  TLatexDialogSettings s;
  s.DiagramWidth = "12,5";
  s.PlotWidth = "7,5";
  s.TextWidth = "16,5";
  const std::vector<std::string> lines = LatexSettingsLines(s);
  TLatexDialogSettings r;
  ApplyLatexSettingsLines(lines, r, '.');
  EXPECT_EQ(r.DiagramWidth, "12.5");
  EXPECT_EQ(r.PlotWidth, "7.5");
  EXPECT_EQ(r.TextWidth, "16.5");
  TLatexDialogSettings c;
  ApplyLatexSettingsLines(LatexSettingsLines(TLatexDialogSettings{}), c, ',');
  EXPECT_EQ(c.PlotWidth, "5,0");
  EXPECT_EQ(c.DiagramWidth, "5,0");
  EXPECT_EQ(c.TextWidth, "6,5");
  EXPECT_EQ(c.LeftMargin, "1,0");
}

// A page value the user left empty reads back empty, and the values after
// it keep their places.
TEST(LatexSettings, EmptyPageValueKeepsTheOthers) {
  const struct {
    std::string TextWidth, TextHeight, LeftMargin, TopMargin;
    bool Landscape;
  } cases[] = {
      {"6.5", "", "1.0", "2.54", false},
      {"", "9", "1.5", "", true},
      {"16.51", "22.86", "", "2.54", true},
  };
  for (const auto& c : cases) {
    TLatexDialogSettings s;
    s.PageUnit = "cm";
    s.TextWidth = c.TextWidth;
    s.TextHeight = c.TextHeight;
    s.LeftMargin = c.LeftMargin;
    s.TopMargin = c.TopMargin;
    s.Landscape = c.Landscape;
    TLatexDialogSettings r;
    ApplyLatexSettingsLines(LatexSettingsLines(s), r, '.');
    const std::string line = LatexSettingsLines(s)[13];
    EXPECT_EQ(r.PageUnit, "cm") << line;
    EXPECT_EQ(r.TextWidth, c.TextWidth) << line;
    EXPECT_EQ(r.TextHeight, c.TextHeight) << line;
    EXPECT_EQ(r.LeftMargin, c.LeftMargin) << line;
    EXPECT_EQ(r.TopMargin, c.TopMargin) << line;
    EXPECT_EQ(r.Landscape, c.Landscape) << line;
  }
}

TEST(LatexSettings, OlderAndForeignLines) {
  TLatexDialogSettings s;
  std::vector<std::string> lines = LatexSettingsLines(s);
  lines[12] = "12 1 1 ";  // written before the picture quality was kept
  lines[13] = "cm 16,51 22,86 2,54 2,54";
  s.JpegQuality = 40;
  ApplyLatexSettingsLines(lines, s, '.');
  EXPECT_EQ(s.JpegQuality, 75);
  EXPECT_EQ(s.FontSize, 12);
  EXPECT_TRUE(s.Colour);
  EXPECT_EQ(s.PageUnit, "cm");
  EXPECT_EQ(s.TextWidth, "16.51") << "another decimal separator is converted";
  lines[8] = "many";
  s.ParametricColumns = 4;
  ApplyLatexSettingsLines(lines, s, '.');
  EXPECT_EQ(s.ParametricColumns, 4) << "a line that does not read changes nothing";
}

// KOV_TEX.ini keeps the two file names as the file system has them, byte for
// byte (also a name that is not UTF-8, and one beyond Windows-1252), and the
// title, the program's text, in UTF-8 (also where its Windows-1252 bytes read
// as UTF-8 of other letters); a title line an older version wrote in
// Windows-1252 reads as that.
TEST(LatexSettings, TheFileKeepsTheNamesAsTheFileSystemHasThem) {
  kovtest::TTempFolder dir("latex_settings_names");
  const std::string ini = dir.Dir() + "KOV_TEX.ini";
  const struct {
    const char* pdflatex;
    const char* report;
    const char* title;
  } cases[] = {
      {"/opt/caf\xE9/bin/pdflatex", "/home/u/caf\xE9/r.tex", "Caf\xE9"},
      {"/usr/bin/pdflatex", "/home/u/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xD0\x91\xD0\xB0\xD0\xBA" "2.tex", "Tank 2"},
      {"/usr/bin/pdflatex", "/home/u/Messung \xC3\x9C\xC2\xB0" "C.tex", "\xC3\xA9 Ma\xDF\xB2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    TLatexDialogSettings s;
    s.PdfLatexPath = c.pdflatex;
    s.LatexFileName = c.report;
    s.Title = c.title;
    ASSERT_TRUE(WriteLatexSettingsFile(ini, s));
    TLatexDialogSettings r;
    r.LatexFileName = c.report;
    ASSERT_TRUE(ReadLatexSettingsFile(ini, r));
    EXPECT_EQ(r.PdfLatexPath, c.pdflatex);
    EXPECT_EQ(r.Title, c.title);
    EXPECT_EQ(LatexSettingsLines(r), LatexSettingsLines(s));
    TLatexDialogSettings another;
    another.LatexFileName = std::string(c.report) + "x";
    ASSERT_TRUE(ReadLatexSettingsFile(ini, another));
    EXPECT_EQ(another.Title, "") << "the title belongs to the file it was written for";
  }
  std::vector<std::string> older = LatexSettingsLines(TLatexDialogSettings{});
  older[3] = "W\xE4rme";
  std::string text;
  for (const std::string& l : older) text += l + "\r\n";
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
  TLatexDialogSettings r;
  ASSERT_TRUE(ReadLatexSettingsFile(ini, r));
  EXPECT_EQ(r.Title, "W\xE4rme");
}

// A report that would replace the document it reports says so, naming both
// files whole wherever the message is shown (a folder "Проект" included).
TEST(LatexSettings, AReportOverItsDocumentNamesTheFilesWhole) {
  for (const std::string name : {"/tmp/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xD0\x91\xD0\xB0\xD0\xBA" "2.tex",
                                 "/tmp/Mes Donn\xC3\xA9" "es/W\xC3\xA4rme.tex"}) {
    TLatexDialogSettings s;
    s.MakePdf = false;
    s.LatexFileName = s.DocumentFile = name;
    const std::string why = LatexReportReplacesDocument(s);
    ASSERT_FALSE(why.empty()) << name;
    const std::string shown = MessageTextToUtf8(why);
    EXPECT_EQ(shown, "The LaTeX file of the report, " + name + ", would replace the document being reported, " + name +
                         ".  Give the report another file name.");
  }
}

// The report's title offered for a document is its name as the program's
// text holds it; a name with characters beyond that text (and the report's
// fonts) says why the title shows "?" for them.
TEST(LatexSettings, TheTitleOfADocumentSaysWhatItCannotHold) {
  const struct {
    const char* file;
    const char* title;
    bool told;
  } cases[] = {
      {"/home/u/Mes Donn\xC3\xA9" "es/W\xC3\xA4rme.KOV", "W\xE4rme", false},
      {"/home/u/tank.kov", "tank", false},
      {"/home/u/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xD0\x91\xD0\xB0\xD0\xBA" "2.KOV", "???2", true},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(LatexTitleOfDocument(c.file, why), c.title) << c.file;
    EXPECT_EQ(!why.empty(), c.told) << c.file;
    if (c.told) EXPECT_NE(why.find("U+0411"), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace kov
