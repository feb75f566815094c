/*
 * Builds HTML pages of the help from the program's own tables and answers which page and anchor a
 * help number leads to. Topics() gathers the numbers once, on first use, and gives a number to the
 * first source that claims it. It keeps the link targets and also reverse maps from a menu item,
 * function or fluid to its numbers, which the page functions use to place the anchors. Table text
 * is escaped on its way into a page, while the fixed texts already hold HTML. GeneratedHelpPages
 * collects the pages, and HelpTopicTarget answers for a single number.
 */
#include "app/HelpManual.h"

#include <string_view>
#include <span>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "analysis/CurveFit.h"
#include "core/BuiltinFunctions.h"
#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

// ---- What the menus open ---------------------------------------------------------------

constexpr std::pair<const char*, int> MenuContexts[] = {
    {"File1", 14}, {"Open1", 13}, {"New1", 169}, {"Merge1", 15}, {"Save1", 16},
    {"SaveAs1", 17}, {"Print1", 18}, {"PrintSetup1", 19}, {"LoadLibrary1", 20},
    {"LoadTextbook1", 192}, {"StandAlone1", 187}, {"Exit1", 21}, {"Edit1", 23},
    {"Undo1", 24}, {"Cut1", 25}, {"Copy1", 26}, {"Paste1", 27}, {"Clear1", 28},
    {"SelectAll1", 29}, {"Search1", 30}, {"Find1", 31}, {"Replace1", 32}, {"Next1", 33},
    {"Options1", 34}, {"VariableInformation1", 35}, {"FunctionInfo1", 36},
    {"UnitSystem1", 37}, {"StopCriteria1", 38}, {"DefaultInfo1", 39},
    {"ShowDiagramToolBar", 197}, {"Preferences1", 41}, {"Calculate1", 42},
    {"CheckFormat1", 43}, {"Solve1", 44}, {"SolveTable1", 45},
    {"UncertaintyPropagation1", 203}, {"UncertaintyPropagationTable1", 204}, {"MinMax1", 46},
    {"MinMaxTable1", 47}, {"UpdateGuesses1", 48}, {"ResetGuesses1", 49}, {"ResetLimits1", 0},
    {"Tables1", 50}, {"NewParametricTable1", 51}, {"AlterValues1", 52},
    {"InsertDeleteRuns1", 54}, {"InsertDeleteVars1", 55}, {"DeleteParametricTable1", 56},
    {"NewLookupTable1", 57}, {"OpenLookupTable1", 58}, {"SaveTable", 59},
    {"InsertDeleteLookupRows1", 60}, {"InsertDeleteLookupCols1", 61},
    {"DeleteLookupTable1", 62}, {"Plot1", 63}, {"NewPlotWindow1", 64}, {"OverlayPlot1", 65},
    {"ModifyPlot1", 66}, {"ModifyAxes1", 67}, {"ShowToolBar1", 236},
    {"DeletePlotWindow1", 70}, {"PropertyPlot1", 71}, {"CurveFit1", 72}, {"Window1", 77},
    {"Tile1", 78}, {"Cascade1", 79}, {"Help1", 80}, {"HelpIndex1", 81}, {"UsingHelp1", 82},
    {"AboutKOV1", 83}};

// Topics of dialogs that a menu command opens: they lead to that command.
constexpr std::pair<int, const char*> DialogContexts[] = {
    {170, "Solution1"},        // the format dialog of the Solution window
    {182, "UnitConversionInfo1"},
    {220, "InsertModifyArray1"},  {721, "InsertModifyArray1"},  // the array dialog and its Cancel button
    {337, "MakeMacro1"},        // the macro window's help button: the macro commands
    {221, "MakeMacro1"},        // a diagram link's macro file name
    {419, "Calculator1"},      // the calculator window
    {225, "XYPlot1"},          {226, "BarPlot1"},  // the plot set-up of a new plot
    {227, "ContourPlot1"},     // the X-Y-Z plot set-up
    {306, "Constants1"},       {307, "Constants1"},
    {378, "LoadLibrary1"},     {396, "Paste1"},
    {451, "Paste1"},           // Paste Special of the lookup window
    {542, "DiagramWindow1"},   // the diagram animation's question before it makes a folder for a film
    {429, "Preferences1"},     {430, "Preferences1"},  // the pages of the preferences dialog
    {210, "Preferences1"},     {211, "Preferences1"},  {212, "Preferences1"},
    {213, "Preferences1"},     {214, "Preferences1"},  {215, "Preferences1"},
    {233, "Preferences1"},
    {171, "Tables1"},          // the column format dialog of the table windows
    {172, "AlterValues1"},     // Alter Values of one column of a table window
    {6, "Tables1"},            // the information dialog of a table or plot tab
    {73, "Plot1"},             // the text item, line and box dialogs of the plot window
    {69, "Plot1"},             {238, "Plot1"},     {239, "Plot1"},
    {7, "Plot1"},             // the same with the plot's time sequence and templates
    {75, "CurveFit1"},         {76, "CurveFit1"},  // curve fit statistics and guess values
    {175, "LinearRegression1"},
    {222, "DiagramWindow1"},   // the hot area dialog of the diagram window
    {245, "DiagramWindow1"},     // the text item dialog of the diagram window
    {443, "DiagramWindow1"},     // the movie item dialog of the diagram window
    {368, "CreateLaTEXreport1"}};  // the LaTeX report dialog

// Topics of messages, leading to a section of a hand-written page.
constexpr std::pair<int, const char*> SectionContexts[] = {
    {2, "language.htm#variables"},    {4, "language.htm#arrays"},
    {8, "language.htm#lookup"},       {17, "language.htm#variables"},
    {84, "language.htm#routines"},    {102, "language.htm#duplicate"},
    {107, "language.htm#tables"},     {128, "language.htm#units"},
    {129, "properties.htm#indicators"}, {147, "language.htm#routines"},
    {148, "language.htm#routines"},   {150, "language.htm#if"},
    {168, "language.htm#routines"},   {176, "language.htm#if"},
    {177, "language.htm#repeat"},     {181, "language.htm#units"},
    {190, "language.htm#lookup"},     {231, "language.htm#routines"},
    {259, "language.htm#units"},      {318, "directives.htm#integraltable"},
    {323, "language.htm#units"},      {324, "language.htm#routines"},
    {360, "properties.htm#fluids"},   {361, "language.htm#modules"},
    {362, "language.htm#solving"},    {388, "language.htm#complex"},
    {389, "language.htm#solving"},    {409, "directives.htm#reference"},
    {418, "language.htm#solving"},    {432, "directives.htm#conditional"},
    {464, "directives.htm#dolast"},   {483, "functions.htm#CURVEFIT1D"}};

// What each menu command does, in the manual's words.
constexpr std::pair<std::string_view, std::string_view> Descriptions[] = {
      {"Open1", "Opens a document (\".KOV\", compressed \".KOZ\", a library \".LIB\") or an equations text, after asking to save changes of the open one. A document that cannot be read completely does not replace the open work."},
      {"New1", "Starts a new, empty document, after asking to save changes of the open one."},
      {"Merge1", "Inserts the equations of another document or text at the cursor of the Equations window."},
      {"Save1", "Saves the document under its name; an untitled document asks for one as Save As does."},
      {"SaveAs1", "Saves the document under a new name, as a document, a compressed document, a library or a plain text. A plain text holds {$DS.} (or {$DS,}, the decimal separator it was written with) and then the equations, and is an ordinary text file: no zero byte ends it, as one did in older versions, whose files still read as before. A name typed without an extension gets the extension of the chosen file type."},
      {"Print1", "Prints the windows chosen in the print dialog."},
      {"PrintSetup1", "Chooses the printer and its page settings."},
      {"LoadLibrary1", "Loads a library of the user's own routines: a library text of Functions, Procedures, Modules and Subprograms, or a compiled library. Choosing a compiled library here is the consent to run its code; one that the equations ($INCLUDE) or a macro (LOADLIB) name is loaded only after the question whether to run its code."},
      {"LoadTextbook1", "Opens a textbook file: a menu of problems with their documents."},
      {"StandAlone1", "Makes a distributable program of the open problem."},
      {"MakeMacro1", "Opens the Macro window, or creates a new macro."},
      {"CreateLaTEXreport1", "Writes a LaTeX report of the problem and, when asked, its PDF. In the dialog each section's caption starts with its mark: [X] the section goes into the report, [ ] it does not; a click on the caption switches it. A section of several parts (the Solution window's pages, parametric and lookup tables, plots, integral tables) shows how many are chosen, as [2] Parametric Tables, and a click opens the list to choose them. Setup chooses the pdflatex program when it is not the one found on the search path."},
      {"Exit1", "Ends the program, after asking to save changes."},
      {"Undo1", "Undoes the last change of the Equations window (typing, cut, paste, replace)."},
      {"Redo1", "Makes again what Undo undid."},
      {"Cut1", "Moves the selection to the clipboard."},
      {"Copy1", "Copies the selection to the clipboard."},
      {"CopyWHeaders", "Copies the selected cells of a table with their column headers."},
      {"Paste1", "Pastes the clipboard at the cursor; when several formats are offered, the format can be chosen."},
      {"Clear1", "Deletes the selection."},
      {"SelectAll1", "Selects the whole text or table."},
      {"InsertModifyArray1", "Inserts the equations of an array, typed in a grid, or changes the array block under the cursor."},
      {"Find1", "Finds a text in the Equations window, or the items of the Diagram window that use a variable."},
      {"Replace1", "Replaces a text by another, once or everywhere; Undo undoes a Replace All as one change."},
      {"Next1", "Repeats the last Find or Replace."},
      {"VariableInformation1", "Sets the guess, the lower and upper limits, the display format and the units of each variable. The settings can be saved to and loaded from a variable-information file (\".VAR\"), which `kovsolve --varinfo` also reads."},
      {"FunctionInfo1", "Lists the functions an equation can call, with an example line to paste."},
      {"UnitSystem1", "Chooses the unit system: SI or English, mass or molar basis, the temperature, pressure, energy and angle units that the property functions use."},
      {"UnitConversionInfo1", "Shows the units the program knows and the factor between two units."},
      {"Constants1", "Shows the named constants (names ending in #) and lets the user add constants of their own."},
      {"StopCriteria1", "Sets when the iteration stops: the relative residuals, the change of the variables, the number of iterations and the time limit."},
      {"DefaultInfo1", "Sets the guess, limits, format and units a new variable starts with, by the first letter of its name."},
      {"ShowDiagramToolBar", "Shows or hides the tool bar of the Diagram window."},
      {"Preferences1", "Sets the preferences: the options of the solver and the compiler, the display, the unit designations and the fonts, and the folders (documents, a second user library folder, macros, and the REFPROP folder the outside property library is loaded from)."},
      {"CheckFormat1", "Compiles the equations and counts equations and variables without solving."},
      {"CheckUnits", "Compares the units of the terms of every equation and lists the unit problems in the Debug window."},
      {"Solve1", "Compiles and solves the equations; the Solution window shows the result."},
      {"SolveTable1", "Solves the equations once for each run of a parametric table."},
      {"MinMax1", "Finds the minimum or maximum of a variable over one or more degrees of freedom."},
      {"MinMaxTable1", "Runs Min/Max for each run of a parametric table."},
      {"UncertaintyPropagation1", "Propagates the uncertainties of measured variables to the results."},
      {"UncertaintyPropagationTable1", "Propagates uncertainties for each run of a parametric table."},
      {"UpdateGuesses1", "Takes the values of the last solution as the guesses of the next solve."},
      {"ResetGuesses1", "Sets every guess back to its default."},
      {"ResetLimits1", "Sets every limit back to its default."},
      {"NewParametricTable1", "Creates a parametric table with chosen variables as its columns. A column that holds values in a run gives its variable that value: that variable must not also be set in the equations: delete its equation or put it in braces before Solve Table."},
      {"AlterValues1", "Fills a column of a parametric table with values."},
      {"InsertDeleteRuns1", "Inserts or deletes rows (runs) of a parametric table."},
      {"InsertDeleteVars1", "Inserts or deletes columns of a parametric table."},
      {"DeleteParametricTable1", "Deletes parametric tables."},
      {"StoreParametricTable1", "Stores a parametric table in a file."},
      {"RetrieveParametricTable1", "Reads a stored parametric table."},
      {"NewLookupTable1", "Creates a lookup table that the lookup functions read."},
      {"OpenLookupTable1", "Reads a lookup file (\".LKT\", \".CSV\", \".TXT\", \".DAT\") into a lookup table."},
      {"SaveTable", "Saves a table as a lookup file or a text."},
      {"InsertDeleteLookupRows1", "Inserts or deletes rows of a lookup table."},
      {"InsertDeleteLookupCols1", "Inserts or deletes columns of a lookup table."},
      {"DeleteLookupTable1", "Deletes lookup tables."},
      {"LinearRegression1", "Fits a linear relation to columns of a table."},
      {"NewPlotWindow1", "Makes a new plot of table columns."},
      {"XYPlot1", "Plots one or more columns against another."},
      {"BarPlot1", "Draws a bar plot of table columns."},
      {"ContourPlot1", "Draws an X-Y-Z plot: contours, colour bands or a 3-D view."},
      {"OverlayPlot1", "Adds a curve to an existing plot."},
      {"OverlayXYPlot1", "Adds an X-Y curve to the X-Y-Z plot on show."},
      {"ContourPlot2", "Adds contours to the X-Y-Z plot on show."},
      {"ModifyPlot1", "Changes a curve of a plot: its line, symbols and legend."},
      {"ModifyAxes1", "Changes the axes of a plot: range, scale, grid and labels."},
      {"ShowToolBar1", "Shows or hides the plot tool bar."},
      {"DeletePlotWindow1", "Deletes plot windows."},
      {"PropertyPlot1", "Draws a property plot (T-s, P-h, h-s, psychrometric chart) of a fluid."},
      {"CurveFit1", "Fits an equation to a plotted curve."},
      {"Equations1", "Brings the Equations window to the front."},
      {"FormattedEquations1", "Shows the equations in mathematical notation."},
      {"Solution1", "Shows the Solution window: the values and units of the variables, and its format dialog."},
      {"Residuals1", "Shows the Residuals window: each block of equations with its residuals and the variables it determines."},
      {"ParametricTable1", "Shows the parametric tables."},
      {"LookupTable1", "Shows the lookup tables."},
      {"Arrays1", "Shows the Arrays table: the arrays of the solution by element."},
      {"IntegralTable1", "Shows the integral table that $INTEGRALTABLE fills."},
      {"PlotWindows1", "Shows the plot windows."},
      {"DiagramWindow1", "Shows the Diagram window."},
      {"ReportWindow1", "Shows the Report window: formatted text with live values."},
      {"DebugWindow1", "Shows the Debug window: why the equations cannot be solved, the unit problems and the call traceback."},
      {"MacroWindow1", "Shows the Macro window."},
      {"Warnings1", "Shows the warnings of the last calculation."},
      {"Calculator1", "Shows the calculator."},
      {"Tile1", "Arranges the open windows side by side."},
      {"Cascade1", "Arranges the open windows one over another."},
      {"ShowHideToolbars1", "Shows or hides the tool bars."},
      {"HelpIndex1", "Opens this manual at its contents."},
      {"UsingHelp1", "Explains how the help is organised."},
      {"NewFeatures1", "Lists what is new in this version."},
      {"KOVManualAcrobat1", "Opens the manual as a PDF document, when one is installed."},
      {"KOVwebsite1", "Opens the program's web site."},
      {"KOVInstantUpdate1", "Looks for a newer version."},
      {"AboutKOV1", "Shows the program's version and licence."},
  };

// ---- HTML -------------------------------------------------------------------------------

std::string Escape(const std::string& utf8) {
  // Works on single bytes: the characters with a meaning in HTML are ASCII, and the bytes of
  // longer UTF-8 characters never are, so those pass through unbroken. The double quote is
  // replaced too because results also go into id attributes. A text must come through here only
  // once; a second pass would escape the ampersands the first one wrote.
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A text of the engine (Windows-1252) as HTML.
std::string Html(const std::string& text) { return Escape(TextToUtf8(text)); }

// Takes the title as plain UTF-8 and escapes it here, so a caller must not escape it first. The
// page is left with its body open: the caller adds the content and then PageEnd, which closes it.
// The stylesheet and contents links are relative, so the pages belong in one folder with them.
std::string PageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         Escape(title) +
         " - KOV help</title>\n<link rel=\"stylesheet\" href=\"help.css\">\n</head>\n<body>\n"
         "<p class=\"nav\"><a href=\"index.htm\">Contents</a></p>\n<h1>" +
         Escape(title) + "</h1>\n";
}

const char* const PageEnd = "</body>\n</html>\n";

// Writes an empty anchor for a help number, named "topic" and the number: 42 gives the id
// "topic42", the same form that Claim puts after the page name. If one changes, the other has to
// follow. An empty list gives an empty text.
std::string Anchors(const std::vector<int>& contexts) {
  std::string out;
  for (int c : contexts) out += "<a id=\"topic" + std::to_string(c) + "\"></a>";
  return out;
}

// ---- Topics -----------------------------------------------------------------------------

// Who owns each topic: the first source that names it (menus, dialogs,
// built-in functions, property functions, fluids, message sections).
struct TTopicTable {
  // Help number to page and anchor, such as 42 to "menus.htm#topic42". The maps below go the other
  // way and tell a page which anchors to write beside an entry.
  std::map<int, std::string> Target;
  // One item can own several numbers: "Tables1" has 50 from the menus and gains 171 and 6 from the
  // dialogs.
  std::map<std::string, std::vector<int>> ByMenuItem;
  std::map<int, std::vector<int>> ByFunction;          // built-in function number
  std::map<int, std::vector<int>> ByPropertyFunction;  // 1..35
  std::map<int, std::vector<int>> ByFluid;             // fluid number
};

bool Claim(TTopicTable& t, int context, const std::string& target) {
  // Zero and negative numbers are refused, as is a number that already has an owner. The false
  // result keeps the caller from listing the number in a reverse map, which would give one anchor
  // id to two places. "ResetLimits1" with 0 therefore gets no anchor.
  if (context <= 0 || t.Target.count(context)) return false;
  // A target without "#" gets the topic anchor: 13 with "menus.htm" becomes "menus.htm#topic13".
  // One that names a section, such as "language.htm#arrays" with 4, is kept as it is.
  t.Target[context] = target + (target.find('#') == std::string::npos
                                    ? "#topic" + std::to_string(context)
                                    : std::string());
  return true;
}

const TTopicTable& Topics() {
  // A static inside the function: the lambda runs on the first call, and later calls return the
  // same table, which is not changed again. Iterators into it therefore stay valid while the
  // program runs.
  static const TTopicTable table = [] {
    TTopicTable t;
    // The order of these loops decides who wins a number that several tables name. 17 stands for
    // "SaveAs1" here and for a section of language.htm in SectionContexts; the menus come first,
    // so it leads to "menus.htm#topic17" and the later claim is refused.
    for (const auto& [item, context] : MenuContexts)
      if (Claim(t, context, "menus.htm")) t.ByMenuItem[item].push_back(context);
    // The pairs are the other way round from MenuContexts, with the number first. A dialog's
    // number joins the list of the command that opens it, so 170 lands at the entry of
    // "Solution1".
    for (const auto& [context, item] : DialogContexts)
      if (Claim(t, context, "menus.htm")) t.ByMenuItem[item].push_back(context);
    // Functions are counted from 0, and n itself becomes the key, so FunctionsPage can ask with
    // the same index after sorting. Two functions that share a help number get one anchor, at the
    // one with the lower index.
    for (int n = 0; n < BuiltinFunctionCount; ++n)
      if (Claim(t, BuiltinFunctions[n].HelpContext, "functions.htm"))
        t.ByFunction[n].push_back(BuiltinFunctions[n].HelpContext);
    for (int n = 0; n < PropertyFunctionCount; ++n)
      if (Claim(t, PropertyFunctions[n].Row.HelpContext, "properties.htm"))
        t.ByPropertyFunction[n].push_back(PropertyFunctions[n].Row.HelpContext);
    // Fluid rows count from 1 up to and including BuiltinFluidCount, unlike the function tables
    // above; PropertiesPage runs over the same range.
    for (int n = 1; n <= BuiltinFluidCount; ++n)
      if (Claim(t, BuiltinFluidRows[n].HelpContext, "properties.htm"))
        t.ByFluid[n].push_back(BuiltinFluidRows[n].HelpContext);
    // These targets bring their own id, so no numbered anchor has to be written and no reverse map
    // is filled. Renaming a heading id such as "indicators" or "fluids" in PropertiesPage means
    // changing SectionContexts too.
    for (const auto& [context, target] : SectionContexts) Claim(t, context, target);
    return t;
  }();
  return table;
}

// Looks with find rather than the index operator, which a const map does not offer and which would
// add empty entries. A key without topics gives an empty list, so Anchors can be called for any
// row.
std::vector<int> TopicsOf(const std::map<std::string, std::vector<int>>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? std::vector<int>{} : it->second;
}
std::vector<int> TopicsOf(const std::map<int, std::vector<int>>& m, int key) {
  auto it = m.find(key);
  return it == m.end() ? std::vector<int>{} : it->second;
}

// ---- Pages ------------------------------------------------------------------------------

std::string IndexPage() {
  // The links in this fixed text repeat file names that GeneratedHelpPages and
  // HandWrittenHelpPages list; a page renamed there has to be renamed here as well.
  std::string h = PageStart("KOV help");
  h += "<p>KOV solves the equations of an engineering problem, typed in free order with their "
       "units. These pages describe the equations language, the directives, the functions an "
       "equation can call, the menu commands and every message of the program.</p>\n<ul>\n"
       "<li><a href=\"language.htm\">The equations language</a>: equations, units, variables, "
       "arrays, strings, Functions, Procedures, Modules, IF and REPEAT, DUPLICATE, complex "
       "numbers, integration and lookup tables</li>\n"
       "<li><a href=\"directives.htm\">Directives</a>: the $ statements that set how the text is "
       "compiled and solved</li>\n"
       "<li><a href=\"functions.htm\">Built-in functions</a> with their argument forms</li>\n"
       "<li><a href=\"properties.htm\">Property functions and fluids</a></li>\n"
       "<li><a href=\"menus.htm\">Menu commands</a></li>\n"
       "<li><a href=\"macros.htm\">The macro language</a>: the commands of macro files, "
       "with examples</li>\n"
       "<li><a href=\"messages.htm\">Messages by number</a></li>\n"
       "<li><a href=\"usinghelp.htm\">Using this help</a></li>\n</ul>\n";
  return h + PageEnd;
}

std::string UsingHelpPage() {
  std::string h = PageStart("Using this help");
  h += "<p>The help is a set of HTML pages in the program's help folder, shown in the "
       "program's help window (its Contents, Back and Forward buttons move between the "
       "pages). The Help button of a dialog or of a message, and F1 on a "
       "menu command, open the page and the place that describe it; Help &gt; Help Index "
       "opens the <a href=\"index.htm\">contents</a>.</p>\n"
       "<p>The pages of functions, fluids, menu commands and messages are made from the "
       "program's own tables, so they list exactly what this version knows. A message "
       "shows its number in the <a href=\"messages.htm\">list of messages</a>; "
       "\"%%1\" to \"%%4\" there stand for the names and values the message fills in.</p>\n";
  return h + PageEnd;
}

// The template is text of the engine, so it goes through Html, which converts it to UTF-8 before
// escaping; a template may hold angle brackets or ampersands without breaking the table.
std::string ArgumentForm(const TBuiltinFunction& f) { return Html(f.Template); }

// What the one-line argument forms above cannot say. The "run" examples are
// solved by a test, which compares what they give with the "gives" lines.
const char* const FunctionNotes =
    "<h2 id=\"notes\">Notes on some functions</h2>\n<dl>\n"
    "<dt><code>INTEGRAL</code></dt><dd><code>INTEGRAL(f, t, a, b)</code> integrates f over t from a "
    "to b with an automatic step, <code>INTEGRAL(f, t, a, b, step)</code> with a fixed step, and "
    "<code>INTEGRAL(f, t)</code> integrates over the runs of a parametric table during Solve Table. "
    "The integration adds a trapezoid per step: its error falls with the square of the step "
    "(see <a href=\"language.htm#integral\">Integration</a>).</dd>\n"
    "<dt><code>INTERPOLATE2D</code></dt><dd>Interpolates among scattered rows (x, y, z) of a table; "
    "the table needs at least 8 rows. The last argument N, -16 when it is left out, says how: a "
    "negative N fits a least-squares quadratic surface (1, x, x&sup2;, y, y&sup2;, x&middot;y) "
    "through the |N| rows nearest to (x, y); a positive N passes a radial-basis surface exactly "
    "through the N nearest rows. Fewer than 8 rows asked for are taken as 8, with a warning.</dd>\n"
    "<dt><code>INTERPOLATE2DM</code></dt><dd><code>Interpolate2DM('table', X, Y)</code> reads a "
    "table laid out as a matrix: the first row, from its second cell on, holds the x values and the "
    "first column, from its second cell on, the y values, each rising or falling throughout; the "
    "cells between them hold z(x, y). It interpolates linearly in x and in y (at least 2 x and 2 y "
    "values); past the first or last x or y value it extrapolates linearly, extending the edge cells. "
    "A Function or Procedure "
    "of the user may take its name. See <a href=\"language.htm#lookup\">Lookup tables and "
    "files</a>.</dd>\n"
    "<dt><code>LOOKUPCELLEMPTY</code></dt><dd>Gives 0 for an empty cell, 1 for a cell that holds a "
    "value (a number or a text) and -1 when the cell cannot be read. A row beyond the table reads its "
    "last row.</dd>\n"
    "<dt><code>ARRAYELMT</code></dt><dd><code>ArrayElmt('X', i, j)</code> is the element "
    "<code>X[i,j]</code>: the array's name in quotes, then its subscripts. The compiler writes it "
    "itself for an element whose subscripts a Function or Procedure computes.</dd>\n"
    "<dt><code>PRINT</code></dt><dd><code>Print 'data.txt', x, y</code> is a statement of Functions and Procedures only; in the equations of "
    "the main program it is error 9.</dd>\n"
    "<dt><code>ERROR</code>, <code>WARNING</code></dt><dd><code>CALL WARNING('text XXXF1', X)</code> "
    "notes a warning and goes on; <code>kovsolve</code> writes it to standard error. See "
    "<a href=\"language.htm#routines\">Functions and Procedures</a>.</dd>\n"
    "</dl>\n"
    "<pre class=\"file\" title=\"grid.txt\">3 3\n0 1 2\n10 100 200\n20 300 400</pre>\n"
    "<pre class=\"run\">z = Interpolate2DM('grid.txt', 2, 20)\nw = Interpolate2DM('grid.txt', 1.5, 10)\n"
    "e = LookupCellEmpty('grid.txt', 1, 1)</pre>\n"
    "<pre class=\"gives\">z=400\nw=150\ne=1</pre>\n";

// The curve-fitting procedure, with the fit types it knows.
std::string CurveFit1DSection() {
  // The heading's id is the place that number 483 in SectionContexts leads to, as long as no
  // earlier table claims that number.
  std::string h =
      "<h2 id=\"CURVEFIT1D\">CURVEFIT1D</h2>\n"
      "<p>A procedure that fits a curve to N points given as two arrays and returns the fitted "
      "parameters with the statistics of the fit:</p>\n"
      "<p><code>Call CurveFit1D('Linear', X[1..N], Y[1..N]: a[1..2], RMS, Bias, R2, "
      "a_stderr[1..2])</code></p>\n"
      "<p>The first argument names the fit type (a string constant or a string variable, not "
      "case sensitive):</p>\n<table>\n<tr><th>Fit type</th><th>Fitted form</th></tr>\n";
  // The rows come from the list of fit types itself, so a type added there shows up without a
  // change here. The text below on the number of outputs and on errors is fixed and has to be kept
  // in step by hand.
  for (const TCurveFit1DType& t : CurveFit1DTypes())
    h += "<tr><td><code>" + Html(t.Name) + "</code></td><td>" + Html(t.Form) + "</td></tr>\n";
  h += "</table>\n"
       "<p>The outputs, in this order: the n fitted parameters (2 for every type but a "
       "polynomial of order m, which has m + 1), then the rms error, the bias error, R2 (in "
       "percent) and the standard errors of the n parameters. Only the parameters are "
       "required: a call may stop after any output. Exponential and power fits need positive Y "
       "values, power and logarithmic fits positive X values; they are fitted in the space "
       "where their form is linear.</p>\n"
       "<p>Errors: an unknown fit type (message 721), a number of outputs the type does not "
       "have (722), fewer points than parameters (418), and X and Y arrays of different "
       "lengths (725).</p>\n";
  return h;
}

std::string FunctionsPage() {
  std::string h = PageStart("Built-in functions");
  h += "<p>Each function below is shown with an example of its use; the names of the "
       "arguments say what each one is. Function names are not case sensitive. "
       "Names used without an argument list are constants or values of the run.</p>\n"
       "<table>\n<tr><th>Function</th><th>Argument form</th></tr>\n";
  // Row indices are sorted and the table is left alone, because ByFunction is keyed by the row
  // index. After the sort, order[0] is the index of the function whose name comes first.
  std::vector<int> order(BuiltinFunctionCount);
  for (int n = 0; n < BuiltinFunctionCount; ++n) order[n] = n;
  // Names are compared byte by byte, so capital letters come before small ones. The stable sort
  // keeps equal names in table order, which makes the page come out the same on every run.
  std::stable_sort(order.begin(), order.end(), [](int a, int b) {
    return std::string(BuiltinFunctions[a].Name) < std::string(BuiltinFunctions[b].Name);
  });
  for (int n : order) {
    const TBuiltinFunction& f = BuiltinFunctions[n];
    // The cell has the function's name as its id, for links by name, and inside it stand the
    // numbered anchors, for links by help number. A row that claimed no number has only the first.
    h += "<tr><td id=\"" + Escape(f.Name) + "\">" + Anchors(TopicsOf(Topics().ByFunction, n)) +
         "<code>" + Html(f.Name) + "</code></td><td><code>" + ArgumentForm(f) + "</code></td></tr>\n";
  }
  h += "</table>\n";
  // Added as it stands, because it is HTML already; passing it through Escape would show its tags
  // as text.
  h += FunctionNotes;
  return h + CurveFit1DSection() + PageEnd;
}

std::string PropertyForm(const TFunctionRow& f) {
  // Makes an example call from the row's template, name and argument count. A row with the name
  // "Enthalpy", the template "h@" and an ArgCount of 2 would give "h=Enthalpy(Fluid, T=T1, P=P1)".
  // The result is not escaped; PropertiesPage passes it through Html.
  std::string name = f.Name;
  std::string result = f.Template;
  // A closing "@" is left out of the example. The test for empty comes first because back() on an
  // empty string is undefined.
  if (!result.empty() && result.back() == '@') result.pop_back();
  // The count is used as a code: 0 takes the fluid alone and 3 the moist-air form, while -1 and -2
  // both give one indicator, temperature or pressure. Other values fall to the form with
  // temperature and pressure.
  switch (f.ArgCount) {
    case 0: return result + "=" + name + "(Fluid)";
    case 3: return result + "=" + name + "(AirH2O, T=T1, P=P1, R=rh1)";
    case -1: return result + "=" + name + "(Fluid, T=T1)";
    case -2: return result + "=" + name + "(Fluid, P=P1)";
    default: return result + "=" + name + "(Fluid, T=T1, P=P1)";
  }
}

const char* KindName(int32_t kind) {
  // The headings are plain text, and the caller escapes them. PropertiesPage asks only for the
  // four kinds named here, so "Other" is the answer for a kind not in its list.
  switch (kind) {
    case FluidKindIdealGas: return "Ideal gases (NASA polynomials, kinetic-theory transport)";
    case FluidKindMoistAir: return "Moist air";
    case FluidKindRealFluid: return "Real fluids (Martin-Hou equation of state, and water on the 1984 formulation)";
    case FluidKindHelmholtz: return "Real fluids on reference Helmholtz equations of state";
    default: return "Other";
  }
}

std::string PropertiesPage() {
  std::string h = PageStart("Property functions and fluids");
  // The list of indicators is fixed text and not read from a table, so a new indicator needs a row
  // here. Letter case tells two of them apart: "d" is density and "D" is dew point.
  h += "<p>A property function gives a property of a substance at a state. Its first argument "
       "names the substance (or a string variable that holds the name); the others fix the "
       "state, each written as an indicator, an equal sign and a value, in any order. The "
       "values are in the units of the unit system (Options &gt; Unit System, or "
       "$UNITSYSTEM).</p>\n"
       "<h2 id=\"indicators\">Indicators of the state</h2>\n<table>\n"
       "<tr><th>Indicator</th><th>Property</th></tr>\n"
       "<tr><td>T</td><td>temperature</td></tr>\n<tr><td>P</td><td>pressure</td></tr>\n"
       "<tr><td>h</td><td>specific enthalpy</td></tr>\n<tr><td>u</td><td>specific internal energy</td></tr>\n"
       "<tr><td>s</td><td>specific entropy</td></tr>\n<tr><td>v</td><td>specific volume</td></tr>\n"
       "<tr><td>d</td><td>density</td></tr>\n<tr><td>x</td><td>quality</td></tr>\n"
       "<tr><td>w</td><td>humidity ratio (moist air)</td></tr>\n"
       "<tr><td>r</td><td>relative humidity (moist air)</td></tr>\n"
       "<tr><td>b</td><td>wet-bulb temperature (moist air)</td></tr>\n"
       "<tr><td>D</td><td>dew-point temperature (moist air)</td></tr>\n</table>\n"
       "<p>Two indicators fix the state of a pure substance; moist air needs three (T, P and one "
       "of w, r, b, D, h, v). A pair that does not fix a state, or a state outside the range of "
       "the substance's equation, is reported with the range that holds.</p>\n"
       "<h2 id=\"functions\">Functions</h2>\n<table>\n<tr><th>Function</th><th>Argument form</th></tr>\n";
  std::vector<int> order(PropertyFunctionCount);
  for (int n = 0; n < PropertyFunctionCount; ++n) order[n] = n;
  std::stable_sort(order.begin(), order.end(), [](int a, int b) {
    return std::string(PropertyFunctions[a].Row.Name) < std::string(PropertyFunctions[b].Row.Name);
  });
  for (int n : order) {
    const TFunctionRow& f = PropertyFunctions[n].Row;
    h += "<tr><td id=\"" + Escape(f.Name) + "\">" + Anchors(TopicsOf(Topics().ByPropertyFunction, n)) +
         "<code>" + Html(f.Name) + "</code></td><td><code>" + Html(PropertyForm(f)) +
         "</code></td></tr>\n";
  }
  h += "</table>\n<h2 id=\"fluids\">Fluids</h2>\n<p>The substance names are not case sensitive. "
       "User files of real fluids (\".MHE\") and ideal gases (\".IDG\") in the user library "
       "folders add substances of their own.</p>\n"
       "<p id=\"airentropy\">Air's entropy comes from a correlation of its own standard-state "
       "entropy, not from the integral of its specific heat cp(T)/T: the two agree closely but "
       "not exactly, so an isentropic outlet temperature found with <code>Entropy</code> "
       "differs from one found by integrating <code>Cp</code> by about 0.08 K.</p>\n";
  // This list sets the order of the headings and also which fluids appear: a fluid whose Kind is
  // not in it is left off the lists. A new kind needs an entry here and a name in KindName.
  for (int32_t kind : {FluidKindIdealGas, FluidKindMoistAir, FluidKindRealFluid, FluidKindHelmholtz}) {
    std::vector<int> fluids;
    for (int n = 1; n <= BuiltinFluidCount; ++n)
      if (BuiltinFluidRows[n].Kind == kind) fluids.push_back(n);
    // Unlike the function lists, the fluids are compared in uppercase, so a name in small letters
    // is not put after all the names in capitals: "air" would come before "CO2".
    std::stable_sort(fluids.begin(), fluids.end(), [](int a, int b) {
      return FunctionUpperCase(BuiltinFluidRows[a].Name) < FunctionUpperCase(BuiltinFluidRows[b].Name);
    });
    h += "<h3>" + Escape(KindName(kind)) + "</h3>\n<p class=\"fluids\">";
    for (size_t i = 0; i < fluids.size(); ++i) {
      const TFluidRow& f = BuiltinFluidRows[fluids[i]];
      // The comma goes before every fluid but the first. The std::string around the literal is
      // needed, since adding two character pointers does not compile. The id is the fluid's name,
      // so another page can link to it.
      h += (i ? ", " : "") + std::string("<span id=\"") + Escape(f.Name) + "\">" +
           Anchors(TopicsOf(Topics().ByFluid, fluids[i])) + Html(f.Name) + "</span>";
    }
    h += "</p>\n";
  }
  // The figures in this text are typed in and do not come from the fluid table. When the data of a
  // named fluid changes, the text and the expected values of the example at its end (molar mass
  // 125.96, critical temperature 372.67) have to be changed by hand.
  h += "<p id=\"nodata\">R500, R502, R508B and R423A have no public source of their "
       "equation-of-state coefficients: their molar mass and critical point are answered, and "
       "any other property reports that its data are not available (message 215). R423A answers "
       "its surface tension too (below).</p>\n"
       "<p id=\"mhtransport\">Viscosity, Conductivity and Prandtl of R22_mh, R13, R14, R114, "
       "R141b and Propane_mh report that their data are not available, naming the fluid and the "
       "correlation: the temperature ranges of their vapour and liquid correlations are known, "
       "but the coefficients of those fits were never published, and no published correlation of "
       "the same form takes their place. R22 and Propane give these properties for the same "
       "substances. R11, R12, R134a_mh, Ammonia_mh, R508B and the blends R404A, R407C, R410A and "
       "R507A have them. Liquid R14 has no viscosity correlation at all (message 215).</p>\n"
       "<p id=\"r423asigma\">SurfaceTension of R423A follows the power law of R410A's data, "
       "0.066245056 (1 - T/Tc)^1.2483712 N/m, in its own reduced temperature (Tc = 372.67 K), "
       "from 200 K to 345 K; it lies 12 % to 20 % above the mass-fraction mean of the surface "
       "tensions of its components R134a and R227ea.</p>\n"
       "<pre class=\"run\">$UNITSYSTEM SI K\nM = MolarMass(R423A)\nT = T_crit(R423A)</pre>\n"
       "<pre class=\"gives\">M=125.96\nT=372.67</pre>\n";
  return h + PageEnd;
}

std::string MenusPage(const std::vector<THelpMenuItem>& menus) {
  // Expects the items grouped by menu: a heading and a list start whenever the menu name differs
  // from that of the item before. A menu that came back later would get a second heading with the
  // same id. Items of File, File and Edit give two headings.
  std::string h = PageStart("Menu commands");
  std::string menu;
  for (const THelpMenuItem& m : menus) {
    // The name kept in menu starts empty, so the first item with a named menu opens the first
    // list, and no closing tag is written because no list is open yet.
    if (m.Menu != menu) {
      if (!menu.empty()) h += "</dl>\n";
      menu = m.Menu;
      h += "<h2 id=\"" + Escape(menu) + "\">" + Escape(menu) + "</h2>\n<dl>\n";
    }
    // The entry has the item name as its id and also holds the topic anchors, including those of
    // dialogs the command opens. Its text goes through Escape and not Html, so caption and
    // shortcut have to be UTF-8 already. An empty shortcut leaves no key box, and an item without
    // a description gets an empty one.
    h += "<dt id=\"" + Escape(m.ItemName) + "\">" + Anchors(TopicsOf(Topics().ByMenuItem, m.ItemName)) +
         Escape(m.Caption) + (m.Shortcut.empty() ? "" : " <kbd>" + Escape(m.Shortcut) + "</kbd>") +
         "</dt>\n<dd>" + Escape(MenuCommandDescription(m.ItemName)) + "</dd>\n";
  }
  // Closes the last list, which no following heading does; without items there is none to close.
  if (!menu.empty()) h += "</dl>\n";
  // The menus themselves (File, Edit ...) have topics of their own.
  std::string rest;
  // Walks the table again for items that are not in the list passed in. Their numbers were claimed
  // for menus.htm by Topics(), so without an anchor here a link such as "menus.htm#topic14" for
  // "File1" would lead only to the page and not to a place in it.
  for (const auto& [item, context] : MenuContexts) {
    // A listed item already has its anchors at its own entry, and writing them again would repeat
    // an id.
    const bool listed = std::any_of(menus.begin(), menus.end(),
                                    [&](const THelpMenuItem& m) { return m.ItemName == item; });
    if (!listed) rest += Anchors(TopicsOf(Topics().ByMenuItem, item));
  }
  if (!rest.empty()) h += "<p>" + rest + "</p>\n";
  return h + PageEnd;
}

std::string MessagesPage() {
  std::string h = PageStart("Messages by number");
  h += "<p>Every message of the program with its number. \"%%1\" to \"%%4\" stand for the "
       "names and values that the message fills in.</p>\n<table>\n"
       "<tr><th>Number</th><th>Message</th></tr>\n";
  // Tries the numbers from 1 to 65535 and skips those without a message, so the numbering may have
  // gaps and the page needs no list of its own. The rows come out in ascending order.
  for (int id = 1; id < 65536; ++id) {
    if (!HasMessage(id)) continue;
    std::string text = RawMessageText(id);
    std::string shown;
    // Carriage returns are dropped and line feeds kept, so a CR LF pair counts as one line end and
    // becomes one break below.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') continue;
      shown += text[i];
    }
    std::string html = Html(shown);
    std::string withBreaks;
    // Line feeds become break tags only after Html has run; done earlier, the tag's own angle
    // brackets would be escaped and shown as text.
    for (char c : html) withBreaks += c == '\n' ? std::string("<br>") : std::string(1, c);
    h += "<tr><td id=\"m" + std::to_string(id) + "\">" + std::to_string(id) + "</td><td>" + withBreaks +
         "</td></tr>\n";
  }
  h += "</table>\n";
  return h + PageEnd;
}

}  // namespace

std::span<const std::pair<const char*, int>> MenuHelpContexts() { return MenuContexts; }

std::string MenuCommandDescription(const std::string& itemName) {
  // The names have to match exactly, with their case and the digit at the end. An unknown item
  // gives an empty text, and MenusPage then writes the entry without a description.
  for (const auto& [item, text] : Descriptions)
    if (item == itemName) return std::string(text);
  return std::string();
}

std::string HelpTopicTarget(int context) {
  // The text is a page name with its anchor: 13 gives "menus.htm#topic13" and 721 gives
  // "menus.htm#topic721". A number no source claimed, 0 included, gives an empty text, which the
  // caller has to tell from a link.
  auto it = Topics().Target.find(context);
  return it == Topics().Target.end() ? std::string() : it->second;
}

std::vector<std::pair<int, std::string>> HelpTopicTargets() {
  // The map keeps its keys sorted, so the copied pairs come in ascending order of help number and
  // each number appears once.
  return {Topics().Target.begin(), Topics().Target.end()};
}

std::vector<THelpPage> GeneratedHelpPages(const std::vector<THelpMenuItem>& menus) {
  // Only the page of menu commands depends on the argument; the others are built from the engine's
  // tables and fixed text. The file names here are the ones that Topics() and the contents page
  // link to, so they have to stay the same in all three places.
  return {{"index.htm", IndexPage()},         {"usinghelp.htm", UsingHelpPage()},
          {"functions.htm", FunctionsPage()}, {"properties.htm", PropertiesPage()},
          {"menus.htm", MenusPage(menus)},    {"messages.htm", MessagesPage()}};
}

// This and the next two functions let code elsewhere use the helpers of the unnamed namespace, so
// that other pages get the same frame and escaping.
std::string HelpPageStart(const std::string& title) { return PageStart(title); }
std::string HelpPageEnd() { return PageEnd; }
std::string HelpEscape(const std::string& utf8) { return Escape(utf8); }

std::span<const char* const> HandWrittenHelpPages() {
  // Static, so that the returned span does not point at an array that is gone when the function
  // returns.
  static constexpr const char* pages[] = {"language.htm", "directives.htm", "help.css"};
  return pages;
}

}  // namespace kov
