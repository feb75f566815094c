/*
 * Builds the HTML manual page on the macro language as one string, on each call. Fixed
 * introductory text comes first, then a list of links, then one section per command family with a
 * table and an example. The families, their order and their examples are set here, while the table
 * rows come from MacroCommandTable(), so the two are joined only by the family's name. Text from
 * either source goes through HelpEscape before it enters the markup; the family ids and the
 * introduction are inserted as they stand.
 */
#include "macro/MacroHelpPage.h"

#include <string>
#include <vector>

#include "app/HelpManual.h"
#include "macro/MacroCommands.h"

namespace kov {

namespace {

// Name is both the heading shown and the key that commands are matched by, so rewording it here
// means rewording the Family of its commands too.
struct TFamily {
  const char* Name;
  // Written unescaped into both the link and the heading's id, so it must be unique on the page
  // and hold no quotes or markup characters.
  const char* Id;
  const char* Example;  // a worked example of the family's commands
};

// The order here is the order of the links and of the sections. A command whose Family equals none
// of these names gets no row on the page.
const TFamily Families[] = {
    {"Documents and files", "files",
     "OPEN 'tank_heating.txt'\n"
     "SOLVE\n"
     "SAVESOL 'solution.txt'      // the Solution window as text\n"
     "SAVE 'tank_heating.KOV'"},
    {"Calculations", "calculations",
     "UNITS SI K KPA KJ MASS\n"
     "STOPCRIT IT=500 RES=1E-8\n"
     "SOLVE\n"
     "VARINFO P_b GUESS 5000 LOWER 1000 UPPER 20000\n"
     "VARINFO T_3 GUESS 700 LOWER 600 UPPER 900\n"
     "MAXIMIZE J P_b T_3         // the best P_b and T_3 within their limits\n"
     "UNCERTAINTY W T_1 R0.01 P_1 A2   // T_1 known to 1 %, P_1 to 2 kPa"},
    {"Tables", "tables",
     "NEWTABLE 'Table 1' Runs=10 T_1 Q\n"
     "ALTERVAL 'Table 1' T_1 Rows=1..10 FIRST=20 LAST=80\n"
     "SOLVETABLE 'Table 1' Runs=1..10\n"
     "SAVETABLE 'Table 1' 'table.txt'"},
    {"Plots", "plots",
     "NEWPLOT TABLE=PAR1 X=T_1 Y=Q 1..10 COLOR=RED LEGEND\n"
     "OVERLAYPLOT 0 TABLE=PAR1 X=T_1 Y=W RIGHT\n"
     "MODIFYAX Y PLOT=1 LOG MIN=1 MAX=10000 GRIDS=ON\n"
     "SAVEPLOT 1 'q.png'"},
    {"Variables, printing and windows", "variables",
     "VARINFO T_3 GUESS=700 LOWER=600 UPPER=900 DISPLAY=F1 UNITS='K'\n"
     "DEFVARINFO P LOWER=0\n"
     "PRINT EQU SOL PAR1\n"
     "SHOW PLOT 'Plot 1'"},
    {"Control flow and assignments", "control",
     "x = 1\n"
     "REPEAT\n"
     "  x = 2*x\n"
     "UNTIL x > 100\n"
     "IF x > 100 THEN GOTO 10 ELSE BEEP\n"
     "BEEP\n"
     "10: SOLVE"},
};

// Escapes first and adds the tags afterwards; the other way round, the tags themselves would show
// as text.
std::string Code(const char* text) { return "<code>" + HelpEscape(text) + "</code>"; }

}  // namespace

std::string MacroLanguagePage() {
  std::string h = HelpPageStart("The macro language");
  // This literal is already HTML, so a new ">" or "&" in the prose is written as an entity by
  // hand. Its statements about logs, exit codes and message 359 are not drawn from the command
  // table and have to be kept in step by hand.
  h += "<p>A macro file (\".EMF\") is a text of commands that the program carries out one after "
       "another: File &gt; Open or Create Macro opens it in the Macro window, which runs it, and <code>kovsolve --macro FILE.emf</code> "
       "runs it without windows, printing the variables and tables at its end. Each line holds one "
       "statement, or several separated by \";\", under a decimal point and a decimal comma alike "
       "(a macro means the same wherever it plays; a time such as 1:30 stays whole). "
       "Text after \"//\" is a comment. A line may begin with a label, a number and a colon "
       "(<code>10: SOLVE</code>), for GOTO. \"%%1\", \"%%2\" ... stand for the arguments the macro "
       "was started with. Command words are not case sensitive; names of files and tables are "
       "written in quotes. A relative file name is taken from the macro file's folder.</p>\n"
       "<p>The run writes its log, \"KOVMacro.log\", beside the macro file: a line for each command "
       "that names one below (the column Run log), and every message of the run. The first error "
       "ends the run with its message and number (<code>kovsolve</code> then exits with code 1). "
       "A few errors let the run go on: an error line a plot command writes without a number (an "
       "unrecognized AXIS=, a PLOT that is not defined ...) and an error message of a command that "
       "finishes all the same (a plot with no data points, a property plot whose calculation did not "
       "converge); the run then still counts as failed (<code>kovsolve</code> exits with code 1 at "
       "its end). A statement that no command recognises is message 359.</p>\n"
       "<p>Played in the program's window, however it was started (the macro window's Play, a "
       "diagram button, another program's PLAY, a macro named on the command line), a macro asks "
       "the user before it starts a program and before it deletes or writes a file outside its "
       "folder, and every error it meets is shown.</p>\n";
  h += "<ul>\n";
  // For the first family this gives a link to "#files", which the section loop below answers with
  // a heading whose id is "files".
  for (const TFamily& f : Families)
    h += std::string("<li><a href=\"#") + f.Id + "\">" + HelpEscape(f.Name) + "</a></li>\n";
  h += "</ul>\n";
  for (const TFamily& f : Families) {
    h += std::string("<h2 id=\"") + f.Id + "\">" + HelpEscape(f.Name) + "</h2>\n<table>\n"
         "<tr><th>Command</th><th>What it does</th><th>Run log</th><th>Errors</th></tr>\n";
    // The whole command table is scanned once per family, so rows keep the table's own order
    // within a section and the commands need not be grouped there.
    for (const TMacroCommand& c : MacroCommandTable()) {
      // The std::string makes this a comparison of characters; two char pointers would be compared
      // by address.
      if (std::string(c.Family) != f.Name) continue;
      // The command's name becomes the cell's id, so a link can lead straight to one command; it
      // shares the page's ids with the families.
      h += "<tr><td id=\"" + HelpEscape(c.Name) + "\">" + Code(c.Syntax) + "</td><td>" + HelpEscape(c.Does) +
           "</td><td>" + HelpEscape(c.Logs) + "</td><td>" + HelpEscape(c.Errors) + "</td></tr>\n";
    }
    // The pre element keeps the example's line breaks and indentation, and escaping lets a line
    // such as "UNTIL x > 100" appear as typed.
    h += "</table>\n<p>For example:</p>\n<pre>" + HelpEscape(f.Example) + "</pre>\n";
  }
  return h + HelpPageEnd();
}

}  // namespace kov
