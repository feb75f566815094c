// The choices of the LaTeX report dialog, the settings file "KOV_TEX.ini"
// that keeps them between sessions, and the report of the open problem
// written with them (the dialog's Create and the batch tool's --latex).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "views/LatexReport.h"
#include "views/LatexSections.h"

namespace kov {

struct TLatexDialogSettings {
  std::string PdfLatexPath;
  std::string LatexFileName = "KOVLatex.tex";
  std::string Title;
  std::string DiagramWidth = "5.0", DiagramUnit = "in";
  bool IncludeEquations = true, LineNumbers = true, OneEquationPerLine = true;
  bool CommentsSeparate = false, LeftJustified = true;
  int SolutionTabCount = 1, SolutionColumns = 2;
  bool IncludeArrays = true;
  int ArrayColumns = 8, ParametricColumns = 8, LookupColumns = 8;
  bool IncludeIntegralTables = false;
  int IntegralColumns = 8;
  bool IncludePlots = true, IncludeReport = true;
  std::string PlotWidth = "5.0", PlotUnit = "in";
  int FontSize = 10;
  bool Colour = false, NumberPages = true;
  int JpegQuality = 75;
  std::string PageUnit = "in";
  std::string TextWidth = "6.5", TextHeight = "9", LeftMargin = "1.0", TopMargin = "1.0";
  bool Landscape = false;
  bool MakePdf = true, ShowPdf = true, DeleteTexFiles = true;
  // The document being reported (its file; empty when it has none). No file
  // of the report may be it. Not kept in the settings file.
  std::string DocumentFile;
  bool IncludeDiagram = true;
  // The members chosen of the kinds that have several: Solution pages,
  // parametric and lookup tables, plots, run pages of the integral table
  // (empty: as the last report or the document's print flags say).
  std::vector<bool> SolutionChosen, ParametricChosen, LookupChosen, PlotChosen, IntegralChosen;
};

// ---- The members of a kind ------------------------------------------------------
// The kinds are those of the print selection list (pkSolution, pkParametric,
// pkLookup, pkPlots, pkIntegral). The report's choice of members lives in the
// members' print flags, shared with the print dialog, and in their saved
// copies, which keep the choice of the last report; tables also keep their
// flag in their record, which the document stores.

// The members' captions as the selection list shows them; none when the
// kind's window does not exist. An integral table not kept per run is one
// member.
std::vector<std::string> LatexMemberCaptions(int printKind);
// The choice the dialog opens with, one flag per member: the last report's
// choice, else the print flags when one is set, else for tables the flags
// their records hold when one is set, else every member.
std::vector<bool> LatexMemberChoice(int printKind);
// After a report: the choice becomes the members' print flags and the saved
// copies (and the tables' own flags).
void KeepLatexMemberChoice(int printKind, const std::vector<bool>& chosen);
// The caption of a section box from the choice: "[X] Parametric Table" for
// one member, "[2] Parametric Tables" for two of several, "[ ] ..." none.
std::string LatexMemberBoxCaption(int printKind, const std::vector<bool>& chosen);
// The choice of a kind of the settings (pkSolution ... pkIntegral).
std::vector<bool>& LatexChosen(TLatexDialogSettings& s, int printKind);

// The 15 lines of the settings file.
std::vector<std::string> LatexSettingsLines(const TLatexDialogSettings& s);
// Applies the lines of a settings file. The title is taken only when the
// file was written for the LaTeX file named now (line 3). A line that does
// not read leaves its settings as they were. DecimalSeparator: the one in
// force; page values written with the other one are converted.
void ApplyLatexSettingsLines(const std::vector<std::string>& lines, TLatexDialogSettings& s,
                             char decimalSeparator);

constexpr const char* LatexSettingsBaseName = "KOV_TEX.ini";

// The name of the settings file in a folder.
std::string LatexSettingsFile(const std::string& folder);
// The settings file the dialog keeps for this user, in the user's settings
// folder (app/StartUp.h: UserSettingsFile), never in the installation.
std::string LatexSettingsFileName();
// The settings file read: the user's own when there is one, else the copy
// beside the program's data, which holds the defaults of every user. The
// dialog and the batch tool read the same file.
std::string LatexSettingsFileToRead();
bool ReadLatexSettingsFile(const std::string& file, TLatexDialogSettings& s);
// Writes the settings whole (through a temporary file; a failed write keeps
// the old file), making the file's folder when it is missing. False, with
// the failure shown, when it cannot be written.
bool WriteLatexSettingsFile(const std::string& file, const TLatexDialogSettings& s);

// What one run of the report does with the settings.
TLatexReportOptions LatexReportOptionsOf(const TLatexDialogSettings& s);
TLatexSectionChoices LatexSectionChoicesOf(const TLatexDialogSettings& s);

// The sections that the open problem can give: a solution, arrays, tables,
// plots and report text. Leaves the settings' choices for what is missing
// switched off, as the dialog greys its boxes.
void LimitLatexSettingsToWorkspace(TLatexDialogSettings& s);

// The writers of the report's pictures (the window layer has them).
struct TLatexPictureWriters {
  std::function<bool(int plot, const std::string& path, int quality)> Plot;
  std::function<bool(const std::string& path, int quality)> Diagram;
};

// The files a report run of S writes, each with what it is ("the LaTeX
// file"): the LaTeX file, the pictures of the chosen plots and of the
// diagram, and with MakePdf the PDF and the log that a failed build leaves.
std::vector<std::pair<std::string, std::string>> LatexReportFiles(const TLatexDialogSettings& s);
// Empty when no file of the report is s.DocumentFile, the document being
// reported (the same file also under another name: a link, a hard link);
// else the message that says which file would replace it.
std::string LatexReportReplacesDocument(const TLatexDialogSettings& s);

// The report's title offered for the document DocumentFile: its name without
// the folder and a ".kov" extension, as the program's text (the Title box and
// the report) holds it. A name with characters that text cannot hold (and
// the report's fonts cannot set: a Cyrillic name, say) has each of them as
// "?"; Why then holds the sentence that says so, else it is empty.
std::string LatexTitleOfDocument(const std::string& DocumentFile, std::string& Why);

// Writes the report of the open problem into s.LatexFileName with the
// pictures the writers make. A report that would replace the document it
// reports, or whose LaTeX file cannot be written, is refused (the message
// shown, ErrorCode 58) before anything is written. Images gets the pictures' full names. False
// (ErrorCode 58, the I/O message shown) when the file cannot be made. A plot
// whose picture cannot be written is left out with a message that names the
// picture (msgReportPictureNotWritten).
// A report written keeps its choice of members (KeepLatexMemberChoice) and
// of the diagram.
bool WriteWorkspaceLatexReport(const TLatexDialogSettings& s, const TLatexPictureWriters& pictures,
                               std::vector<std::string>& images);

// What showing the solution does to the variables before the report dialog
// can be opened: the Solution window, as it shows its first tab, runs the
// units checks, which give variables the units they suggest when units are
// set automatically. A report of a solution that no window has shown (the
// batch tool) runs this first, so that it has the units the dialog's has.
void PrepareSolutionAsShown();

}  // namespace kov
