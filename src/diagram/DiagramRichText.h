// Formatted-text objects of the diagram: rich text whose references to
// variables ("#", a kind digit and a variable name) show the variable's
// current value, name or units in run mode.
//
// The object keeps its rich text as it was typed (the template, RTF bytes as
// documents store them); nothing here changes it. What run mode shows is
// built from it in three steps:
//   1. ReplaceReferences: each reference of the template's RTF is replaced by
//      its shown text; names and units are marked up for sub- and
//      superscripts (MarkScripts), a leading "DELTA" becomes a Symbol-font D.
//   2. The result is read as rich text (core/RichText).
//   3. ApplyScriptRuns: the marks are removed and the characters they stood
//      for are lowered, raised or put in the Symbol font.
// ShownFormattedText does all three.
//
// Reference kinds (the Insert Variable boxes):
//   1 value; 2 value [units]; 3 name=value [units]; 4 [units]; 5 name;
//   6 name=value.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/RichText.h"

namespace kov {

// Marks in a shown text: a sub- or superscript run starts with ScriptMark;
// SymbolMark puts the next character in the Symbol font.
constexpr char ScriptMark = '\x01';
constexpr char SymbolMark = '\x02';
// A rebuild formats at most this many sub- and superscript runs; further
// runs lose their marks and stay on the line.
constexpr int MaxScriptRuns = 20;
// Longest variable name read after a kind digit.
constexpr int MaxReferenceName = 29;

enum : int { srSubscript = 1, srSuperscript = 2 };
struct TScriptRun {
  int Kind = srSubscript;
  std::string Text;  // the run as it stands in the shown text, its mark first
  bool operator==(const TScriptRun&) const = default;
};

// What a reference shows of a variable. Found false: no such variable.
struct TReferencedVariable {
  bool Found = false;
  std::string Name;       // as stored
  std::string ValueText;  // formatted with the variable's display format
  std::string Units;
};
using TVariableLookup = std::function<TReferencedVariable(const std::string& name)>;

// The variables of the main program: the value formatted with its display
// format, a string variable's text, "????" for a variable without a value.
TVariableLookup MainProgramVariables();

// Marks sub- and superscripts in Text (a name or units): "_" starts a
// subscript ("_" inside one becomes ListSeparator; "_DOT", "_BAR" and "_HAT"
// are dropped), "^" or "|" a superscript; a token delimiter ends a run. The
// runs found are appended to Runs. Trailing blanks are removed.
std::string MarkScripts(const std::string& text, std::vector<TScriptRun>& runs, char listSeparator);

// The shown text of a reference of Kind (1..6) to V, marked.
std::string ReferenceText(int kind, const TReferencedVariable& v, std::vector<TScriptRun>& runs,
                          char listSeparator);

struct TReplacedReferences {
  bool HasReferences = false;  // a reference with a kind digit was read
  bool Replaced = false;       // any "#" was read (the text differs from the template)
  std::string Rtf;             // the template with the references replaced
  std::vector<TScriptRun> Runs;
};
// Step 1 on the template's RTF (a template that is not RTF is read the same
// way). The font tables and other header groups are left alone. A "#"
// followed by a character that is no kind digit goes with that character
// (not with a "\", "{" or "}", which belong to the RTF); a "#" at the end
// goes. A name not found is tried once more without a last "." (the "."
// then follows the shown text); a name that is no variable shows as the
// kind digit and the name.
TReplacedReferences ReplaceReferences(const std::string& rtfTemplate, const TVariableLookup& lookup,
                                      char listSeparator);

// Step 3 on the shown rich text: each run, in order, is looked for (mark
// included) in the plain text; its mark goes and the rest of it is lowered
// (subscript) or raised (superscript). Then every SymbolMark goes and the
// character after it takes the Symbol font.
void ApplyScriptRuns(TRichText& text, const std::vector<TScriptRun>& runs);

// The rich text run mode shows for a template; HasReferences (when given)
// tells whether the template holds references. A template without
// references shows as it is.
TRichText ShownFormattedText(const std::string& rtfTemplate, const TVariableLookup& lookup, char listSeparator,
                             bool* hasReferences = nullptr);

// What Insert Variable puts into the text: "#" + kind + name + " ".
std::string VariableReference(int kind, const std::string& name);
// The template a new formatted-text object starts with: the lines that
// explain the item, as rich text.
std::string NewFormattedTextTemplate();
// A template with Text pasted at its end, in the look of its last run.
std::string AppendPastedText(const std::string& rtfTemplate, const std::string& text);

}  // namespace kov
