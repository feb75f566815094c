/*
 * Keeps the state behind a grid of variables: its blocks, rows, cell texts and edits. Open lists
 * the problems and routines with a saved copy of their records, and BuildRows turns the selected
 * block into rows. Edits go straight into the live records, so the saved copies tell what has
 * changed: Commit compares against them to spread array edits, rename and record macro lines, and
 * Restore writes them back. BuildRows also makes the shown block's problem current for lookups by
 * name; Commit and Restore release that when they finish.
 */
#include "views/VarInfoModel.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/FrameCommands.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/VarTable.h"
#include "core/PointNumber.h"
#include "core/CodeWords.h"
#include "core/CompileStats.h"
#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/DisplayStyle.h"
#include "views/SolutionModel.h"

namespace kov {

namespace {

// Names and units typed into a cell are cut to this length, not refused. Comments are stored
// whole.
constexpr size_t MaxTextLength = 30;

// Without a bracket find gives npos and the name comes back unchanged: both "T[3]" and "T" give
// "T".
std::string BaseOf(const std::string& name) { return name.substr(0, name.find('[')); }

// The empty subscript of a folded array's caption counts too: "T[3]" and "T[]" are element names,
// "T[3" is not.
bool IsElementName(const std::string& name) { return !name.empty() && name.back() == ']' && name.find('[') != std::string::npos; }

std::string LimitText(Extended x) {
  std::string s;
  FloatToText(s, MakeFormat(fkExponential, 4), x);
  return s;
}

// A position outside the text counts as no name character, so the two ends of the text delimit a
// name without a test in the caller. The cast to unsigned char is needed because the character
// tests are undefined for negative values.
bool NameCharAt(const std::string& t, int i) {
  if (i < 0 || i >= static_cast<int>(t.size())) return false;
  const unsigned char c = static_cast<unsigned char>(t[static_cast<size_t>(i)]);
  return std::isalpha(c) || c == '_' || c == '\\' || std::isdigit(c);
}

// Comment ranges of an equations text: braces, double quotes and "//" to the
// line end.
std::vector<std::pair<int, int>> CommentRanges(const std::string& t) {
  // The ranges are half-open: "a{b}c" gives the pair (1, 4), with 4 the first position after the
  // brace. A comment that is never closed runs to the end of the text. Markers within a comment
  // are not seen, since the scan jumps over its whole range.
  std::vector<std::pair<int, int>> ranges;
  const int n = static_cast<int>(t.size());
  for (int i = 0; i < n; ++i) {
    const char c = t[static_cast<size_t>(i)];
    int end = -1;
    if (c == '{') {
      const size_t e = t.find('}', static_cast<size_t>(i) + 1);
      end = e == std::string::npos ? n : static_cast<int>(e) + 1;
    } else if (c == '"') {
      const size_t e = t.find('"', static_cast<size_t>(i) + 1);
      end = e == std::string::npos ? n : static_cast<int>(e) + 1;
    } else if (c == '/' && i + 1 < n && t[static_cast<size_t>(i) + 1] == '/') {
      const size_t e = t.find_first_of("\r\n", static_cast<size_t>(i));
      end = e == std::string::npos ? n : static_cast<int>(e);
    } else if (c == '\'') {  // a string literal is skipped whole, it is no comment
      const size_t e = t.find('\'', static_cast<size_t>(i) + 1);
      i = e == std::string::npos ? n : static_cast<int>(e);
      continue;
    }
    if (end >= 0) {
      ranges.emplace_back(i, end);
      // The loop's own increment then lands on the first character after the comment.
      i = end - 1;
    }
  }
  return ranges;
}

// A kind without a letter gives 0. Callers must test for it, because a string built from it would
// hold a NUL character instead of being empty.
char FormatLetter(uint8_t kind) {
  switch (kind) {
    case fkExponential: return 'E';
    case fkFixed: return 'F';
    case fkAutomatic: return 'A';
    case fkString: return 'S';
    case fkEngineering: return 'G';
    case fkTime: return 'T';
    default: return 0;
  }
}

}  // namespace

// Three tests run in turn: the part before the bracket may hold no delimiter, quote or control
// character, the subscript may hold only digits, ']' and the list separator, and the compiler's
// own check decides last. "T[i]" fails at the letter in its subscript, and "[1]" fails at once
// because no name stands before the bracket.
bool IsLegalVariableName(const std::string& name) {
  const size_t bracket = name.find('[');
  if (name.empty() || bracket == 0) return false;
  // The new name goes into the equations as it stands, so it must be read
  // back there as one name: no delimiter of the equations' name reader and
  // no quote before its subscript.
  const std::string& delimiters = TokenDelimiterSet();
  for (size_t i = 0; i < std::min(bracket, name.size()); ++i)
    if (delimiters.find(name[i]) != std::string::npos || name[i] == '\'' ||
        static_cast<unsigned char>(name[i]) < ' ')  // the compiler reads a control character as a blank
      return false;
  // A subscript of the dialog is a number list.
  if (bracket != std::string::npos) {
    if (name.back() != ']') return false;
    const char list = Settings.ListSeparator;
    for (size_t i = bracket + 1; i < name.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(name[i])) && name[i] != ']' && name[i] != list) return false;
  }
  // The characters of a name are the compiler's to judge; its error stays
  // its own and leaves nothing pending.
  const int32_t code = Run.ErrorCode, help = Run.PendingHelpContext;
  const std::string param = Run.MessageParams[1];
  // An error that already stands must be cleared first, or it would be taken for a verdict on this
  // name.
  Run.ErrorCode = 0;
  CheckVariableName(name);
  const bool legal = Run.ErrorCode == 0;
  Run.ErrorCode = code;
  Run.PendingHelpContext = help;
  Run.MessageParams[1] = param;
  return legal;
}

// The search runs on the NameKey form of the text while the replacement is made in the text
// itself, so NameKey has to leave each character at its position. The parameter last is moved
// along with every change of length; on return the caller reads from it how much the range has
// grown or shrunk.
int ReplaceNameInText(std::string& text, int first, int& last, const std::string& oldName,
                      const std::string& newName, bool arrayBase) {
  // For an array the bracket belongs to what is sought: T renamed to Temp looks for "T[" and puts
  // "Temp[", which leaves a plain variable T alone.
  const std::string find = NameKey(arrayBase ? oldName + "[" : oldName);
  const std::string put = arrayBase ? newName + "[" : newName;
  first = std::max(0, first);
  last = std::min<int>(last, static_cast<int>(text.size()));
  int count = 0;
  // The ranges are taken from the whole text and not from first onward, so a comment that opens
  // before the range is still known as one.
  auto comments = CommentRanges(text);
  int pos = first;
  while (pos < last) {
    const std::string upper = NameKey(text.substr(static_cast<size_t>(pos), static_cast<size_t>(last - pos)));
    const size_t at = upper.find(find);
    if (at == std::string::npos) break;
    const int p = pos + static_cast<int>(at);
    const int end = p + static_cast<int>(find.size());
    bool inComment = false;
    for (const auto& [a, b] : comments) inComment = inComment || (p >= a && p < b);
    bool whole = !NameCharAt(text, p - 1);
    // With "[" at the end of the sought text the right edge is settled. A plain name still needs
    // the test, or T would be found in T2.
    if (whole && !arrayBase && end < static_cast<int>(text.size())) {
      const unsigned char after = static_cast<unsigned char>(text[static_cast<size_t>(end)]);
      whole = !(std::isalpha(after) || after == '_' || after == '\\' || std::isdigit(after));
    }
    if (!inComment && whole) {
      text.replace(static_cast<size_t>(p), find.size(), put);
      // T to Temp gives a shift of 3. The end of the range and all comment edges behind the match
      // move by it; otherwise the next comment test would compare new positions with old ranges.
      const int shift = static_cast<int>(put.size()) - static_cast<int>(find.size());
      last += shift;
      for (auto& [a, b] : comments) {
        if (a > p) a += shift;
        if (b > p) b += shift;
      }
      ++count;
      // The search goes on behind the new name. If it started inside it, renaming X to X_X could
      // find the old name again in its own replacement.
      pos = p + static_cast<int>(put.size());
    } else {
      pos = p + 1;
    }
  }
  return count;
}

// Compares the variable with its saved copy and writes only the fields that differ. When none does
// the result is empty, which MacroLines takes as no line at all.
std::string VarInfoMacroLine(const TProblemRec* p, const TVariableRec& v, const TVariableRec& saved) {
  // Numbers with the decimal point: the line is played under either
  // separator. The guess in full: rounded to the display format (0.004 shown
  // as 0.00) it would be another guess.
  std::string fields;
  if (v.Guess != saved.Guess) fields += " GUESS=" + PointValueText(v.Guess);
  if (v.Lower != saved.Lower) fields += " LOWER=" + PointNumberText(LimitText(v.Lower));
  if (v.Upper != saved.Upper) fields += " UPPER=" + PointNumberText(LimitText(v.Upper));
  if (v.Format.Kind != saved.Format.Kind || v.Format.Digits != saved.Format.Digits) {
    const char letter = FormatLetter(v.Format.Kind);
    // The letter and the digit count run together, as in F3. A kind without a letter leaves the
    // digits alone.
    fields += " DISPLAY=" + (letter ? std::string(1, letter) : std::string()) + std::to_string(v.Format.Digits);
  }
  if (v.Units != saved.Units) fields += " UNITS='" + v.Units + "'";
  if (fields.empty()) return "";
  std::string name = PointNameText(v.Name);
  // Only a variable outside the main program carries its block's name and a slash in front.
  if (p != Workspace.MainProblem) name = p->Model.Name + "/" + name;
  return "VARINFO  " + name + "  " + fields;
}

namespace {

// Replaces OldName in Text wherever it stands as a whole token, delimited by
// the equations' token delimiters (or a line end); the count replaced.
int ReplaceToken(std::string& text, const std::string& oldName, const std::string& newName) {
  // An empty name would match wherever two delimiters meet and insert the new name there.
  if (oldName.empty()) return 0;
  // The delimiter table depends on the decimal separator, so it is built again when the setting
  // has changed since, or when it has not been built yet.
  if (Compilation.CharSetsBuiltFor != Settings.DecimalSeparator || Compilation.TokenDelimiters.empty())
    BuildTranslatorCharSets();
  // The index must lie inside the text, which is why the loop tests for position 0 and for the end
  // of the text before it calls this.
  const auto delimiter = [&text](size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    return Compilation.TokenDelimiterOf[c] || c == '\n' || c == '\t';
  };
  const std::string upperOld = NameKey(oldName);
  int count = 0;
  // Each position is tried as a start. The slice compared has the old name's length, and both
  // sides go through NameKey, so differences that NameKey removes do not prevent a match. After a
  // replacement the scan continues behind the new name.
  for (size_t at = 0; at + oldName.size() <= text.size();) {
    const bool starts = at == 0 || delimiter(at - 1);
    const size_t end = at + oldName.size();
    if (starts && (end == text.size() || delimiter(end)) && NameKey(text.substr(at, oldName.size())) == upperOld) {
      text.replace(at, oldName.size(), newName);
      at += newName.size();
      ++count;
    } else {
      ++at;
    }
  }
  return count;
}

}  // namespace

// The count covers drop-down lines, check boxes and radio buttons together. Check-box and radio
// texts are statements as a whole, while a drop-down line is one only behind its "//".
int RenameInDiagram(const std::string& oldName, const std::string& newName) {
  TDiagramModel& d = Diagram();
  int count = 0;
  for (TDiagramTextRec& t : d.Texts)
    for (std::string& line : t.DropDownStrings) {
      // What stands before "//" is the shown choice; the statements follow it.
      const size_t mark = line.find("//");
      if (mark == std::string::npos) continue;
      // The statements are cut off and changed on their own, so an equal word in the shown choice
      // stays as it is. The line is put together again only when something was replaced.
      std::string statements = line.substr(mark + 2);
      if (const int n = ReplaceToken(statements, oldName, newName)) {
        line = line.substr(0, mark + 2) + statements;
        count += n;
      }
    }
  for (TDiagramCheckBox& c : d.CheckBoxes)
    count += ReplaceToken(c.UncheckedText, oldName, newName) + ReplaceToken(c.CheckedText, oldName, newName);
  for (TDiagramRadioGroup& g : d.RadioGroups)
    for (std::string& statements : g.ButtonTexts) count += ReplaceToken(statements, oldName, newName);
  return count;
}

namespace {

// Every statement text of the diagram that a renaming may change, in one
// fixed order.
std::vector<std::string*> DiagramStatements() {
  // The pointers lead into the live diagram and hold only until one of its lists is resized. Open
  // stores the texts in this order and Restore writes them back by index, so the two walks must
  // agree.
  TDiagramModel& d = Diagram();
  std::vector<std::string*> all;
  for (TDiagramTextRec& t : d.Texts)
    for (std::string& line : t.DropDownStrings) all.push_back(&line);
  for (TDiagramCheckBox& c : d.CheckBoxes) {
    all.push_back(&c.UncheckedText);
    all.push_back(&c.CheckedText);
  }
  for (TDiagramRadioGroup& g : d.RadioGroups)
    for (std::string& statements : g.ButtonTexts) all.push_back(&statements);
  return all;
}

// The parametric tables' columns are headed by their variables' names.
void NameParametricColumns() {
  if (!Workspace.MainProblem) return;
  for (const auto& table : Tables.TableLists[1])
    for (TTableColumn* c = table ? table->Columns.get() : nullptr; c; c = c->Next.get())
      if (const TVariableRec* v = c->VarIndex > 0 ? Workspace.MainProblem->Var(c->VarIndex) : nullptr) {
        // What follows the first carriage return in a heading is kept: a heading of "T", a return
        // and "[K]" becomes "Temp", the same return and "[K]".
        const size_t cr = c->Header.find('\r');
        c->Header = v->Name + (cr == std::string::npos ? std::string() : c->Header.substr(cr));
      }
}

}  // namespace

// ---- The model -------------------------------------------------------------

void TVarInfoModel::Open(bool unitsMode, bool fromEditor) {
  UnitsMode = unitsMode;
  ShowArrays = Workspace.ShowArrayElementsSetting;
  ShowStrings = Workspace.ShowStringVarsSetting;
  blocks_.clear();
  // Noted before BuildRows makes another problem current; in units mode it decides which block is
  // selected.
  startProblem_ = Workspace.CurrentProblem;
  textRenamed_ = false;
  // The equations and the diagram statements are copied before any renaming, and Restore needs
  // both to take a committed renaming back.
  openText_ = EquationEditor().Text();
  openStatements_.clear();
  for (const std::string* t : DiagramStatements()) openStatements_.push_back(*t);
  RebuildKeyVariableOrder();
  for (TProblemRec* p : Workspace.ProblemList) {
    if (!p) continue;
    const bool main = p == Workspace.MainProblem;
    if (!main && (!p->Model.DefinedInText || p->Model.Library)) continue;
    // A Module or Subprogram that nothing calls has no variables to show.
    if (!main && p->Model.CallSiteCount <= 0 && p->Work.CallCount <= 0) continue;
    TVarInfoBlock b;
    b.Problem = p;
    b.Caption = main ? "MAIN program" : (p->Model.IsSubprogram ? "Subprogram " : "Module ") + p->Model.Name;
    for (int i = 1; i <= p->Model.DisplayCount && i < static_cast<int>(p->Model.DisplayList.size()); ++i) {
      const int n = p->Model.DisplayList[i];
      if (const TVariableRec* v = p->Var(n)) {
        // Numbers and Saved grow together, so Saved[i] is the copy of variable Numbers[i]. All
        // later comparisons rely on that pairing; a number without a record is left out of both.
        b.Numbers.push_back(n);
        b.Saved.push_back(*v);
      }
    }
    blocks_.push_back(std::move(b));
  }
  // The document's own Functions and Procedures (not those of libraries).
  for (int n = 1; !unitsMode && n <= Workspace.RoutineCount; ++n) {
    const TRoutineRec* r = Routine(n);
    if (!r || r->LibraryRoutine || !r->LibraryFile.empty()) continue;
    // A routine's block is known by a Routine above 0 and has no Problem. Code that goes through
    // the blocks must test which of the two it has before using it.
    TVarInfoBlock b;
    b.Routine = n;
    b.Caption = (r->IsProcedure() ? "Procedure " : "Function ") + r->Name;
    b.SavedLocals = r->Locals;
    blocks_.push_back(std::move(b));
  }
  // The first block is the fallback. In units mode the block of the problem that was current on
  // opening is chosen, otherwise one whose text holds the caret, with both ends counted. If
  // several match, the last one wins.
  selected_ = 0;
  const int caret = EquationEditor().SelStart();
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const TProblemRec* p = blocks_[i].Problem;
    if (p && (unitsMode ? p == startProblem_ : p->Model.TextStart <= caret && caret <= p->Model.TextEnd))
      selected_ = static_cast<int>(i);
  }
  PendingRow = PendingCol = -1;
  BuildRows();
  CurrentRow = TopRow = 0;
  CurrentCol = unitsMode ? vcUnits : vcGuess;
  // The jump to the name at the caret is made only in longer lists: with 12 variables the grid
  // stays at its top, with 13 it looks for the name.
  if (unitsMode || !fromEditor || !Shown() || Shown()->Model.DisplayCount <= 12) return;
  const std::string name = NameAtCaret();
  if (name.empty()) return;
  // The lookup comes after BuildRows because FindVarIndex is given no problem and BuildRows has
  // just made the shown one current. The error code is put back, so a word that is no variable
  // leaves no error behind.
  const int32_t savedError = Run.ErrorCode;
  const int n = FindVarIndex(name);
  Run.ErrorCode = savedError;
  for (int r = 0; n > 0 && r < RowCount(); ++r)
    if (RowVariable(r) == n) CurrentRow = TopRow = r;
}

// Selected text is returned trimmed, without a test that it is a name; the caller's lookup decides
// that. Without a selection the range grows both ways from the caret: in "a+Temp" with the caret
// at 4, a moves back to 2 and z on to 6, which gives "Temp".
std::string TVarInfoModel::NameAtCaret() {
  const TEquationEditor& editor = EquationEditor();
  const std::string& text = editor.Text();
  if (editor.SelLength() > 0) {
    const size_t from = std::min(text.size(), static_cast<size_t>(std::max(0, editor.SelStart())));
    return TrimText(text.substr(from, static_cast<size_t>(editor.SelLength())));
  }
  // No selection: the name the caret stands in or just after.
  const auto nameChar = [&](int i) {
    if (i < 0 || i >= static_cast<int>(text.size())) return false;
    const unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    return std::isalnum(c) || c == '_' || c == '$';
  };
  int a = std::clamp(editor.SelStart(), 0, static_cast<int>(text.size()));
  int z = a;
  while (nameChar(a - 1)) --a;
  while (nameChar(z)) ++z;
  // A name must start with a letter, so a caret in a number such as 25 yields nothing.
  if (a == z || !std::isalpha(static_cast<unsigned char>(text[static_cast<size_t>(a)]))) return "";
  // An array element with a number for its subscript.
  if (z < static_cast<int>(text.size()) && text[static_cast<size_t>(z)] == '[') {
    // The closing bracket must come within 12 characters of the opening one. An unclosed bracket
    // therefore does not draw in text from far below.
    const size_t close = text.find(']', static_cast<size_t>(z));
    if (close != std::string::npos && close - static_cast<size_t>(z) <= 12) z = static_cast<int>(close) + 1;
  }
  return text.substr(static_cast<size_t>(a), static_cast<size_t>(z - a));
}

// Walks the compiled code of the equation and collects the numbers of its variables, each once, up
// to the start of a module's arguments. A variable whose name begins with '@' ends the attempt
// with a message and false, before Open has changed anything.
bool TVarInfoModel::OpenForEquation(const TEquationRec* e) {
  TProblemRec* p = Workspace.CurrentProblem;
  std::vector<int> numbers;
  // A null equation gives an empty list. The const reference keeps the temporary vector alive to
  // the end of the function.
  const std::vector<int32_t>& code = e ? e->Code : std::vector<int32_t>{};
  for (size_t i = 0; p && i < code.size(); ++i) {
    const int32_t w = code[i];
    if (w == cwModuleArgsStart) break;
    if (w == cwVariable || w == cwImaginaryVariable) {
      if (i + 1 >= code.size()) break;
      const int n = code[++i];
      const TVariableRec* v = p->Var(n);
      if (!v) continue;
      if (!v->Name.empty() && v->Name[0] == '@') {
        Run.ErrorCode = 0;
        DisplayMessage(MessageText(msgEquationUsesUnitVariable), 1, false);
        return false;
      }
      if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    } else if (OperandHasArgument(w)) {
      // The word after such an operand is its argument. If it were not skipped, its number could
      // be read as a code word of its own.
      ++i;
    }
  }
  // Must be set before Open, whose BuildRows filters by it. An empty list means no filter there,
  // so an equation without variables does not give an empty grid.
  OnlyVariables = numbers;
  Open(true);
  return true;
}

// An index out of range changes nothing. Otherwise the rows are built anew, which also switches
// the current problem and drops a pending name.
void TVarInfoModel::SelectBlock(int index) {
  if (index < 0 || index >= static_cast<int>(blocks_.size())) return;
  selected_ = index;
  BuildRows();
}

// Null for a routine's block as well as for an empty block list, so callers have to test it.
// ShownRoutine gives 0 in the opposite case.
TProblemRec* TVarInfoModel::Shown() const {
  return selected_ < static_cast<int>(blocks_.size()) ? blocks_[static_cast<size_t>(selected_)].Problem : nullptr;
}

bool TVarInfoModel::IsMain() const { return Shown() && Shown() == Workspace.MainProblem; }

int TVarInfoModel::ShownRoutine() const {
  return selected_ < static_cast<int>(blocks_.size()) ? blocks_[static_cast<size_t>(selected_)].Routine : 0;
}

TLocalVarRec* TVarInfoModel::RowLocal(int row) const {
  TRoutineRec* r = ShownRoutine() ? Routine(ShownRoutine()) : nullptr;
  const int i = RowVariable(row);
  // The row is tested by itself because RowVariable answers 0 for a row out of range, and 0 is a
  // valid index into Locals. The pointer returned holds only as long as Locals is not resized.
  if (!r || row < 0 || row >= RowCount() || i < 0 || i >= static_cast<int>(r->Locals.size())) return nullptr;
  return &r->Locals[static_cast<size_t>(i)];
}

bool TVarInfoModel::RowFormat(int row, TDisplayFormat& format, int& highlight) const {
  if (const TVariableRec* v = RowVar(row)) {
    format = v->Format;
    // The sign of the style word is no part of its digits: it is taken off before decoding, and
    // the setters put it back after composing.
    highlight = DecodeDisplayStyle(std::abs(v->DisplayStyle)).Highlight;
    return true;
  }
  if (const TLocalVarRec* l = RowLocal(row)) {
    format = l->Format;
    highlight = DecodeDisplayStyle(std::abs(l->DisplayWord)).Highlight;
    return true;
  }
  return false;
}

bool TVarInfoModel::RowAutoUnits(int row) const {
  if (const TVariableRec* v = RowVar(row)) return v->AutoUnits != 0;
  if (const TLocalVarRec* l = RowLocal(row)) return l->AutoUnits != 0;
  return false;
}

// A Function's locals (its own name too) or a Procedure's body locals,
// sorted by name, an array's elements by their subscript; with array
// elements hidden an array is one row.
void TVarInfoModel::BuildLocalRows() {
  const TRoutineRec* r = Routine(ShownRoutine());
  if (!r) return;
  // An entry keeps the index into Locals next to its sort keys, so the rows can be sorted without
  // moving the routine's own list.
  struct TEntry {
    std::string base;
    long long subscript;
    int index;
  };
  std::vector<TEntry> entries;
  std::vector<std::string> folded;
  // The locals the compiler made for itself (a Procedure's own name, print@
  // of a PRINT) are no variables of the user's.
  const std::vector<bool> made = CompilerMadeLocals(*r);
  for (size_t i = 0; i < r->Locals.size(); ++i) {
    const TLocalVarRec& l = r->Locals[i];
    if (l.Number < 0 || made[i] || l.Name.empty()) continue;
    // Noted before the filter, so hasStrings_ is true even while strings are hidden. hasArrays_
    // below is set in the same way.
    if (l.IsString) hasStrings_ = true;
    if (l.IsString && !ShowStrings) continue;
    const bool element = IsElementName(l.Name);
    const std::string base = NameKey(BaseOf(l.Name));
    if (element) {
      hasArrays_ = true;
      if (!ShowArrays) {
        // The first element met in Locals stands for the array. Sorting comes later, so it need
        // not be the one with the lowest subscript.
        if (std::find(folded.begin(), folded.end(), base) != folded.end()) continue;
        folded.push_back(base);
      }
    }
    long long subscript = 0;
    if (element) {
      const std::string sub = l.Name.substr(l.Name.find('[') + 1);
      // Comparing numbers puts T[2] before T[10], which a comparison of text would not. Only the
      // leading number is read, so T[2,1] and T[2,5] both count as 2 and the stable sort keeps
      // them in their order in Locals.
      subscript = std::atoll(sub.c_str());
    }
    entries.push_back({base, subscript, static_cast<int>(i)});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    return a.base != b.base ? a.base < b.base : a.subscript < b.subscript;
  });
  for (const TEntry& e : entries)
    rows_.push_back(TRow{e.index, !ShowArrays && IsElementName(r->Locals[static_cast<size_t>(e.index)].Name)});
}

// Every later element of a local array takes the units and display format
// of the array's first listed element.
void TVarInfoModel::FixLocalArrays() {
  // Covers the routines of all blocks, shown or not, since Commit calls it once for the whole
  // dialog. The source is the first element in Locals order, which is also how BuildLocalRows
  // picks the row of a folded array; with another choice here, what was set in that row would be
  // overwritten.
  for (const TVarInfoBlock& b : blocks_) {
    TRoutineRec* r = b.Routine ? Routine(b.Routine) : nullptr;
    if (!r) continue;
    std::vector<std::string> done;
    for (size_t i = 0; i < r->Locals.size(); ++i) {
      const TLocalVarRec& first = r->Locals[i];
      if (first.Number < 0 || !IsElementName(first.Name)) continue;
      const std::string base = NameKey(BaseOf(first.Name));
      if (std::find(done.begin(), done.end(), base) != done.end()) continue;
      done.push_back(base);
      for (size_t j = i + 1; j < r->Locals.size(); ++j) {
        TLocalVarRec& e = r->Locals[j];
        if (!IsElementName(e.Name) || NameKey(BaseOf(e.Name)) != base) continue;
        e.Units = first.Units;
        e.Format = first.Format;
      }
    }
  }
}

// One scope object is created on first use and then switched from problem to problem. It is kept
// in the model, not in a local variable, because the shown problem has to stay current between
// calls, while cells are being edited.
void TVarInfoModel::MakeCurrent(TProblemRec* p) {
  if (!shownCurrent_) shownCurrent_ = std::make_unique<TCurrentProblemScope>();
  shownCurrent_->Switch(p);
}

// A pending cell is known by its row number, which means nothing once the rows are rebuilt, so it
// is cleared here.
void TVarInfoModel::BuildRows() {
  rows_.clear();
  hasStrings_ = hasArrays_ = false;
  PendingRow = PendingCol = -1;
  if (ShownRoutine()) {
    // A routine has no problem of its own, so the main program is made current while its locals
    // are shown.
    MakeCurrent(Workspace.MainProblem);
    BuildLocalRows();
    return;
  }
  TProblemRec* p = Shown();
  if (!p) return;
  MakeCurrent(p);
  std::vector<std::string> bases;
  for (int i = 1; i <= p->Model.DisplayCount && i < static_cast<int>(p->Model.DisplayList.size()); ++i) {
    const int n = p->Model.DisplayList[i];
    const TVariableRec* v = p->Var(n);
    // Names that begin with '@' get no row.
    if (!v || v->Name.empty() || v->Name[0] == '@') continue;
    if (!OnlyVariables.empty() && std::find(OnlyVariables.begin(), OnlyVariables.end(), n) == OnlyVariables.end())
      continue;
    if (v->IsString) hasStrings_ = true;
    if (v->IsString && !ShowStrings) continue;
    // A time shows hours and minutes (1) or with seconds (2).
    if (v->Format.Kind == fkTime)
      p->Var(n)->Format.Digits = static_cast<int16_t>(std::clamp<int>(v->Format.Digits, 1, 2));
    TRow row{n, false};
    if (IsElementName(v->Name)) {
      hasArrays_ = true;
      const std::string base = NameKey(BaseOf(v->Name));
      // With elements hidden, T[1], T[2] and T[3] give one row that holds T[1] and is marked
      // Folded; the other two are passed over. With elements shown, all three get a row and none
      // is marked.
      if (std::find(bases.begin(), bases.end(), base) == bases.end()) {
        bases.push_back(base);
        row.Folded = !ShowArrays;
      } else if (!ShowArrays) {
        continue;
      }
    }
    rows_.push_back(row);
  }
}

// The rows are rebuilt first, so row numbers that a caller still holds are out of date after this
// call.
void TVarInfoModel::ShowArrayElements(bool on) {
  ShowArrays = on;
  BuildRows();
  // Shown again, the elements take what was typed into the array's row.
  if (on && Shown()) {
    for (TVarInfoBlock& b : blocks_)
      if (b.Problem == Shown()) FixArrayUnits(b);
  } else if (!on && ShownRoutine()) {
    FixLocalArrays();
  }
}

// The result is a variable number in a problem's block but an index into Locals in a routine's
// block. RowVar and RowLocal read it in these two ways, and each gives null while the other kind
// of block is shown.
int TVarInfoModel::RowVariable(int row) const {
  return row >= 0 && row < RowCount() ? rows_[static_cast<size_t>(row)].Variable : 0;
}

// A variable without a row gives 0, the first row, which cannot be told from a real match there.
int TVarInfoModel::RowOfVariable(int n) const {
  for (int r = 0; r < RowCount(); ++r)
    if (rows_[static_cast<size_t>(r)].Variable == n) return r;
  return 0;
}

TVariableRec* TVarInfoModel::RowVar(int row) const { return Shown() ? Shown()->Var(RowVariable(row)) : nullptr; }

bool TVarInfoModel::Folded(int row) const { return row >= 0 && row < RowCount() && rows_[static_cast<size_t>(row)].Folded; }

// While elements are hidden, a link to one of them is shown as "T[]", the same form that
// SetValueOrLink takes for a link from element to element.
std::string TVarInfoModel::LinkName(int link) const {
  const TVariableRec* s = Shown() ? Shown()->Var(link) : nullptr;
  if (!s) return "";
  if (!ShowArrays && IsElementName(s->Name)) return BaseOf(s->Name) + "[]";
  return s->Name;
}

// Expects the base name in its NameKey form. It goes through DisplayList and not through the rows,
// so it also finds the elements that folding has left without a row.
std::vector<int> TVarInfoModel::ArrayElements(const std::string& baseUpper) const {
  std::vector<int> elements;
  TProblemRec* p = Shown();
  for (int i = 1; p && i <= p->Model.DisplayCount && i < static_cast<int>(p->Model.DisplayList.size()); ++i) {
    const int n = p->Model.DisplayList[i];
    const TVariableRec* v = p->Var(n);
    if (v && IsElementName(v->Name) && NameKey(BaseOf(v->Name)) == baseUpper) elements.push_back(n);
  }
  return elements;
}

// Locals are answered first and have only name, format, digits, highlight and units; the other
// columns read "not appl.". For a problem's variable a link comes before the number in the guess
// and limit columns.
std::string TVarInfoModel::CellText(int row, int col) const {
  if (const TLocalVarRec* l = RowLocal(row)) {
    switch (col) {
      case vcName:
        return Folded(row) ? BaseOf(l->Name) + "[]" : l->Name;
      case vcFormat: {
        if (l->IsString) return "S";
        const char c = l->Format.Kind == fkHidden ? 0 : FormatLetter(l->Format.Kind);
        return c ? std::string(1, c) : std::string();
      }
      case vcDigits:
        if (l->IsString) return " ";
        if (l->Format.Kind == fkTime) return l->Format.Digits <= 1 ? "M" : "S";
        return std::to_string(l->Format.Digits);
      case vcHighlight: {
        static const char* letters[] = {"", "N", "U", "B", "X"};
        const int h = DecodeDisplayStyle(std::abs(l->DisplayWord)).Highlight;
        // The letters cover 0 to 4 only, so any other highlight gives an empty text instead of
        // reading past the table.
        return h >= 0 && h <= 4 ? letters[h] : "";
      }
      case vcUnits:
        return l->Units;
      default:
        return "not appl.";
    }
  }
  const TVariableRec* v = RowVar(row);
  if (!v) return "";
  switch (col) {
    case vcName:
      return Folded(row) ? BaseOf(v->Name) + "[]" : v->Name;
    case vcGuess:
      // A main-program variable with a negative FirstUse shows its value even when ShowValues is
      // off, and CellBold marks the same cells. SetValueOrLink lifts that state as soon as the
      // cell is edited.
      if (ShowValues || (IsMain() && v->FirstUse < 0)) {
        if (v->IsString) return Workspace.StringConstants.Get(static_cast<int>(v->Value));
        // A hidden format would give no number to look at, so the cell falls back to an automatic
        // one with 4 digits.
        return FormatNumber(v->Value, v->Format.Kind == fkHidden ? MakeFormat(fkAutomatic, 4) : v->Format);
      }
      if (v->IsString) return "";
      if (v->GuessLink) return LinkName(v->GuessLink);
      return FormatNumber(v->Guess, v->Format.Kind == fkHidden ? MakeFormat(fkAutomatic, 4) : v->Format);
    case vcLower:
    case vcUpper: {
      if (v->IsString) return "";
      const int link = col == vcLower ? v->LowerLink : v->UpperLink;
      if (link) return LinkName(link);
      return LimitText(col == vcLower ? v->Lower : v->Upper);
    }
    case vcFormat: {
      const char c = v->Format.Kind == fkHidden ? 0 : FormatLetter(v->Format.Kind);
      return c ? std::string(1, c) : std::string();
    }
    case vcDigits:
      if (v->IsString) return " ";
      // For a time the digits stand for its precision: 1 is shown as M and 2 as S.
      if (v->Format.Kind == fkTime) return v->Format.Digits <= 1 ? "M" : "S";
      return std::to_string(v->Format.Digits);
    case vcHighlight: {
      static const char* letters[] = {"", "N", "U", "B", "X"};
      const int h = DecodeDisplayStyle(std::abs(v->DisplayStyle)).Highlight;
      return h >= 0 && h <= 4 ? letters[h] : "";
    }
    case vcUnits:
      return v->Units;
    case vcKey:
      return IsMain() && v->KeyVariable > 0 ? "X" : "";
    case vcComment: {
      const int n = RowVariable(row);
      // The comments are indexed by variable number, but the list grows only when one is written,
      // so a higher number simply has no comment yet.
      if (!IsMain() || Folded(row) || n >= static_cast<int>(Workspace.VariableComments.size())) return "";
      return Workspace.VariableComments[static_cast<size_t>(n)];
    }
    default:
      return "";
  }
}

// A highlight of 3 is the B in the letters of CellText. Locals are not bold in any column, as
// RowVar gives null for them.
bool TVarInfoModel::CellBold(int row, int col) const {
  const TVariableRec* v = RowVar(row);
  if (!v) return false;
  if (col == vcGuess) return IsMain() && v->FirstUse < 0;
  if (col == vcHighlight) return DecodeDisplayStyle(std::abs(v->DisplayStyle)).Highlight == 3;
  return false;
}

bool TVarInfoModel::CellGrey(int row, int col) const {
  if (const TLocalVarRec* l = RowLocal(row)) {
    if (col == vcFormat) return l->IsString || l->Format.Kind == fkString;
    if (col == vcDigits)
      return l->Format.Kind == fkAutomatic || l->Format.Kind == fkString ||
             DecodeDisplayStyle(std::abs(l->DisplayWord)).Highlight == 0;
    return false;
  }
  const TVariableRec* v = RowVar(row);
  if (!v) return false;
  if (col == vcGuess) return v->IsString || ShowValues;
  if (col == vcFormat) return v->Format.Kind == fkString;
  // A highlight of 0 greys the digits whatever the format is; SetFormatKind lifts it to 1 when a
  // format is chosen.
  if (col == vcDigits)
    return v->Format.Kind == fkAutomatic || v->Format.Kind == fkString ||
           DecodeDisplayStyle(std::abs(v->DisplayStyle)).Highlight == 0;
  return false;
}

// Also the gate for PasteText, which passes over cells refused here. Format, digits, highlight and
// key are not typed as text, so they fall to the default and are changed through their own
// setters.
bool TVarInfoModel::CellSelectable(int row, int col) const {
  if (RowLocal(row)) return col == vcName || col == vcUnits;
  const TVariableRec* v = RowVar(row);
  if (!v || col >= ColumnCount()) return false;
  switch (col) {
    case vcName:
      return !UnitsMode && !(ShowArrays && IsElementName(v->Name));
    case vcGuess:
    case vcLower:
    case vcUpper:
      return !ShowValues && !v->IsString;
    case vcUnits:
      return true;
    case vcComment:
      return IsMain() && !Folded(row);
    default:
      return false;
  }
}

// Differs from CellText where the shown text would not serve for typing. The guess comes in plain
// form, and from v->Guess even while the cell shows the value; a linked guess still gives the
// link's name.
std::string TVarInfoModel::EditText(int row, int col) const {
  if (RowLocal(row)) return col == vcName || col == vcUnits ? CellText(row, col) : std::string();
  const TVariableRec* v = RowVar(row);
  if (!v) return "";
  if ((col == vcGuess || col == vcLower || col == vcUpper) && v->IsString) return "";
  // A time is edited as a plain number with three decimals, not as hours and minutes.
  if (col == vcGuess && !v->GuessLink && v->Format.Kind == fkTime)
    return FormatNumberPlain(v->Guess, MakeFormat(fkFixed, 3));
  if (col == vcGuess && !v->GuessLink) return FormatNumberPlain(v->Guess, v->Format.Kind == fkHidden ? MakeFormat(fkAutomatic, 4) : v->Format);
  return CellText(row, col);
}

// Writes straight into the live record, so only Restore takes an edit back. Units set here also
// clear AutoUnits, which marks them as no longer set automatically.
void TVarInfoModel::SetEditText(int row, int col, const std::string& text) {
  if (TLocalVarRec* l = RowLocal(row)) {
    if (col != vcUnits) return;
    // A folded array row gives its units to every element.
    const std::string units = text.substr(0, MaxTextLength);
    TRoutineRec* r = Routine(ShownRoutine());
    const std::string base = NameKey(BaseOf(l->Name));
    for (TLocalVarRec& e : r->Locals) {
      // Passes over all locals except the edited one and, for a folded row, the other elements of
      // its array.
      if (&e != l && !(Folded(row) && IsElementName(e.Name) && NameKey(BaseOf(e.Name)) == base)) continue;
      e.Units = units;
      e.AutoUnits = 0;
    }
    return;
  }
  TVariableRec* v = RowVar(row);
  if (!v) return;
  switch (col) {
    case vcName:
      // Only the shown name changes; Key keeps the old one until Commit finds the difference and
      // has RenameOne carry the renaming out. An empty text is ignored, so a variable cannot lose
      // its name.
      if (!text.empty()) v->Name = text.substr(0, MaxTextLength);
      break;
    case vcGuess:
    case vcLower:
    case vcUpper:
      SetValueOrLink(row, col, text);
      break;
    case vcUnits: {
      v->Units = text.substr(0, MaxTextLength);
      v->AutoUnits = 0;
      TProblemRec* p = Shown();
      // The two parts of a complex variable share their units, those of an
      // array element (Z_r[1], Z_i[1]) as those of a plain name.
      if (TVariableRec* o = p->Model.ComplexMode && v->Partner > 0 ? p->Var(v->Partner) : nullptr) {
        o->Units = v->Units;
      } else if (p->Model.ComplexMode && v->Key.size() > 2) {
        // Without a recorded partner the other part is looked up by its key: Z_R leads to Z_I and
        // back. The size test makes sure that some name is left before the ending.
        const std::string tail = v->Key.substr(v->Key.size() - 2);
        if (tail == "_R" || tail == "_I") {
          const std::string other = v->Key.substr(0, v->Key.size() - 2) + (tail == "_R" ? "_I" : "_R");
          const int32_t saved = Run.ErrorCode;
          if (TVariableRec* o = p->Var(FindVarIndex(other))) o->Units = v->Units;
          Run.ErrorCode = saved;
        }
      }
      if (Folded(row)) {
        // The row stands for the whole array, so the units reach its elements at once, including
        // those without a row.
        for (int n : ArrayElements(NameKey(BaseOf(v->Name))))
          if (TVariableRec* e = p->Var(n)) {
            e->Units = v->Units;
            e->AutoUnits = 0;
          }
      } else if (IsElementName(v->Name)) {
        // One element's units reach its fellows that have none of their own
        // (only when units are set automatically).
        PropagateArrayUnits(v->Name, p, v->Units, false);
      }
      break;
    }
    case vcComment: {
      if (!IsMain()) break;
      const size_t n = static_cast<size_t>(RowVariable(row));
      // The list is indexed by variable number and therefore has to reach n itself, which takes n
      // + 1 entries.
      if (Workspace.VariableComments.size() <= n) Workspace.VariableComments.resize(n + 1);
      Workspace.VariableComments[n] = text;
      break;
    }
    default:
      break;
  }
}

// Text that starts like a number is read as a value, any other as the name of a variable to link
// to. A value clears the link; a name sets it and copies the target's present Value into the
// field. True means that the field was set. A name that matches nothing leaves the field as it was
// and marks the cell as pending, which makes Commit refuse until it is cleared.
bool TVarInfoModel::SetValueOrLink(int row, int col, const std::string& typed) {
  TVariableRec* v = RowVar(row);
  TProblemRec* p = Shown();
  if (!v || col < vcGuess || col > vcUpper) return false;
  PendingRow = PendingCol = -1;
  // From here on the variable no longer counts as set by a constant, so CellText shows its guess
  // and not its value.
  if (v->FirstUse < 0) v->FirstUse = 1;
  std::string text;
  // All blanks are dropped, not only those at the ends: "1 000" is read as 1000.
  for (char c : typed)
    if (c != ' ') text += c;
  if (text.empty()) return false;
  // This and the next helper pick the member by column, so the code below serves the guess and
  // both limits alike.
  auto field = [col](TVariableRec* r) -> Extended& {
    return col == vcGuess ? r->Guess : col == vcLower ? r->Lower : r->Upper;
  };
  auto link = [col](TVariableRec* r) -> int16_t& {
    return col == vcGuess ? r->GuessLink : col == vcLower ? r->LowerLink : r->UpperLink;
  };
  const unsigned char c0 = static_cast<unsigned char>(text[0]);
  const bool number = text[0] == '-' || std::isdigit(c0) || text[0] == Settings.DecimalSeparator ||
                      UpperAscii(text.substr(0, 3)) == "INF";
  const bool folded = !ShowArrays && IsElementName(v->Name);
  // A name looked up without leaving an error behind (0: none).
  auto find = [](const std::string& name) {
    const int32_t saved = Run.ErrorCode;
    const int t = FindVarIndex(name);
    Run.ErrorCode = saved;
    return t;
  };
  // The array's general element (base + "[i]"), when there is one: elements
  // made later (a DUPLICATE grown by a larger bound) copy their links from it.
  auto generalElement = [&]() -> TVariableRec* {
    // Looked for only when the row stands for a whole array. An element that is itself the row's
    // variable is left out, since it is set directly.
    if (!folded) return nullptr;
    const int g = find(BaseOf(v->Name) + "[i]");
    return g > 0 && g != RowVariable(row) ? p->Var(g) : nullptr;
  };
  auto isGeneral = [](const TVariableRec* e) { return e->Key.size() >= 3 && e->Key.compare(e->Key.size() - 3, 3, "[I]") == 0; };
  if (number) {
    bool ok = false;
    const Extended x = TextToValue(text, ok);
    if (!ok) return false;
    field(v) = x;
    link(v) = 0;
    if (folded) {
      // One number typed into a folded row goes to all elements and clears their links, so none
      // keeps following another variable.
      for (int n : ArrayElements(NameKey(BaseOf(v->Name))))
        if (TVariableRec* e = p->Var(n)) {
          field(e) = x;
          link(e) = 0;
        }
      if (TVariableRec* g = generalElement()) {
        field(g) = x;
        link(g) = 0;
      }
    }
    return true;
  }
  const std::string name = NameKey(text);
  bool linked = false;
  if (folded) {
    const bool elementWise = name.find("[]") != std::string::npos;
    const std::string otherBase = elementWise ? name.substr(0, name.find("[]")) : std::string();
    for (int n : ArrayElements(NameKey(BaseOf(v->Name)))) {
      TVariableRec* e = p->Var(n);
      if (isGeneral(e)) continue;  // linked below, to the other general element
      // With "B[]" typed in the row of A, the subscript comes from each element's own key: A[1] is
      // linked to B[1] and A[2] to B[2]. With a plain X all elements are linked to X.
      const std::string target = elementWise ? otherBase + e->Key.substr(e->Key.find('[')) : name;
      const int t = find(target);
      // The first element without a counterpart ends the loop, and the links made before it stay.
      // If B has two elements and A three, A[3] keeps what it had.
      if (t <= 0) break;
      link(e) = static_cast<int16_t>(t);
      field(e) = p->Var(t)->Value;
      linked = true;
    }
    if (linked)
      if (TVariableRec* g = generalElement()) {
        // Element-wise: the other array's general element, which a new
        // element's link follows to its own subscript; else the one variable.
        // Without that general element a link given earlier is dropped.
        const int t = find(elementWise ? otherBase + "[i]" : name);
        link(g) = static_cast<int16_t>(t > 0 ? t : 0);
        if (t > 0) field(g) = p->Var(t)->Value;
      }
  }
  // For a single variable, or when no element could be linked, the name is compared with the keys
  // of the listed rows and then with the block's common variables. A variable that has no row and
  // is not common cannot be linked to this way.
  if (!linked) {
    int match = 0;
    for (int r = 0; r < RowCount() && !match; ++r)
      if (const TVariableRec* s = RowVar(r); s && s->Key == name) match = RowVariable(r);
    for (int32_t cv : p->Model.CommonVars)
      if (!match && p->Var(cv) && p->Var(cv)->Key == name) match = cv;
    if (match) {
      link(v) = static_cast<int16_t>(match);
      field(v) = p->Var(match)->Value;
      linked = true;
    }
  }
  if (!linked) {
    // Remembers the cell and not the text, so that Commit can refuse and PasteText can keep the
    // first such cell of a paste.
    PendingRow = row;
    PendingCol = col;
  }
  return linked;
}

void TVarInfoModel::SetFormatKind(int row, int kind) {
  if (TLocalVarRec* l = RowLocal(row)) {
    // A string has no other format to take, so the choice is ignored, and its highlight is left
    // alone too.
    if (l->IsString || l->Format.Kind == fkString) return;
    l->Format.Kind = static_cast<uint8_t>(kind);
    if (kind == fkTime) l->Format.Digits = static_cast<int16_t>(std::clamp<int>(l->Format.Digits, 1, 2));
    TStyleDigits d = DecodeDisplayStyle(std::abs(l->DisplayWord));
    // Choosing a format also ends a highlight of 0, for which the digits would be grey. The style
    // is decoded without its sign, composed again and given the sign back, so a negative word
    // stays negative.
    if (d.Highlight == 0) {
      d.Highlight = 1;
      l->DisplayWord = static_cast<int16_t>(ComposeDisplayStyle(d) * (l->DisplayWord < 0 ? -1 : 1));
    }
    return;
  }
  TVariableRec* v = RowVar(row);
  if (!v || v->Format.Kind == fkString) return;
  v->Format.Kind = static_cast<uint8_t>(kind);
  if (kind == fkTime) v->Format.Digits = static_cast<int16_t>(v->Format.Digits < 1 ? 1 : v->Format.Digits > 2 ? 2 : v->Format.Digits);
  TStyleDigits d = DecodeDisplayStyle(std::abs(v->DisplayStyle));
  if (d.Highlight == 0) {
    d.Highlight = 1;
    v->DisplayStyle = static_cast<int16_t>(ComposeDisplayStyle(d) * (v->DisplayStyle < 0 ? -1 : 1));
  }
}

// At most one of the two lookups gives a record, depending on the block shown. The count is held
// to a single digit: 12 becomes 9.
void TVarInfoModel::SetDigits(int row, int digits) {
  if (TVariableRec* v = RowVar(row)) v->Format.Digits = static_cast<int16_t>(std::clamp(digits, 0, 9));
  if (TLocalVarRec* l = RowLocal(row)) l->Format.Digits = static_cast<int16_t>(std::clamp(digits, 0, 9));
}

// The limits 0 to 4 are the entries of the letter table in CellText. Only the highlight digit
// changes; the other parts of the style and its sign are kept.
void TVarInfoModel::SetHighlight(int row, int highlight) {
  if (TLocalVarRec* l = RowLocal(row)) {
    TStyleDigits d = DecodeDisplayStyle(std::abs(l->DisplayWord));
    d.Highlight = std::clamp(highlight, 0, 4);
    l->DisplayWord = static_cast<int16_t>(ComposeDisplayStyle(d) * (l->DisplayWord < 0 ? -1 : 1));
    return;
  }
  TVariableRec* v = RowVar(row);
  if (!v) return;
  TStyleDigits d = DecodeDisplayStyle(std::abs(v->DisplayStyle));
  d.Highlight = std::clamp(highlight, 0, 4);
  v->DisplayStyle = static_cast<int16_t>(ComposeDisplayStyle(d) * (v->DisplayStyle < 0 ? -1 : 1));
}

// Starts one row below the source and runs to the last row. For a highlight the whole style word
// is copied, so its other parts travel along. In a folded row only the element it holds is changed
// here; the rest of the array follows when its edits are spread.
void TVarInfoModel::CopyToRowsBelow(int row, int col) {
  if (const TLocalVarRec* from = RowLocal(row)) {
    const TLocalVarRec src = *from;
    for (int r = row + 1; r < RowCount(); ++r) {
      TLocalVarRec* l = RowLocal(r);
      if (!l) continue;
      if (col == vcFormat && !l->IsString && l->Format.Kind != fkString) l->Format.Kind = src.Format.Kind;
      if (col == vcDigits) l->Format.Digits = src.Format.Digits;
      if (col == vcHighlight) l->DisplayWord = src.DisplayWord;
    }
    return;
  }
  const TVariableRec* src = RowVar(row);
  if (!src) return;
  for (int r = row + 1; r < RowCount(); ++r) {
    TVariableRec* v = RowVar(r);
    if (!v) continue;
    if (col == vcFormat && v->Format.Kind != fkString) v->Format.Kind = src->Format.Kind;
    if (col == vcDigits) v->Format.Digits = src->Format.Digits;
    if (col == vcHighlight) v->DisplayStyle = src->DisplayStyle;
  }
}

// A mark that is switched off keeps its number with a minus sign, so 3 becomes -3 and a second
// toggle restores 3 in its old place. Commit is what removes the negative ones. A variable without
// a mark takes the next free number.
void TVarInfoModel::ToggleKey(int row) {
  TVariableRec* v = RowVar(row);
  if (!v || !IsMain() || Folded(row)) return;
  if (v->KeyVariable != 0) {
    v->KeyVariable = static_cast<int16_t>(-v->KeyVariable);
  } else if (Workspace.KeyVariableCount < MaxKeyVariables) {
    // A full list takes no more: the mark stays off.
    ++Workspace.KeyVariableCount;
    // The order list is used from index 1, so that the entry's index is the key number itself.
    Workspace.KeyVariableOrder[static_cast<size_t>(Workspace.KeyVariableCount)] = static_cast<int16_t>(RowVariable(row));
    v->KeyVariable = static_cast<int16_t>(Workspace.KeyVariableCount);
  }
}

void TVarInfoModel::FillCells(int col, int source, int target) {
  if (const TLocalVarRec* from = RowLocal(source)) {
    if (col != vcUnits || target == source) return;
    const std::string units = from->Units;
    target = std::clamp(target, 0, RowCount() - 1);
    // Locals can only be filled with units. They go through SetEditText, which also carries them
    // to the elements of a folded row.
    for (int r = std::min(source, target); r <= std::max(source, target); ++r)
      if (r != source) SetEditText(r, vcUnits, units);
    return;
  }
  const TVariableRec* src = RowVar(source);
  if (!src || target == source) return;
  target = std::clamp(target, 0, RowCount() - 1);
  // The fill can run up as well as down: from source 5 to target 2 it writes rows 4, 3 and 2.
  const int step = target > source ? 1 : -1;
  for (int r = source + step;; r += step) {
    TVariableRec* v = RowVar(r);
    if (v) {
      std::vector<TVariableRec*> targets{v};
      // A folded row shows one element but stands for all, so the others are added as targets too.
      if (Folded(r))
        for (int n : ArrayElements(NameKey(BaseOf(v->Name)))) targets.push_back(Shown()->Var(n));
      for (TVariableRec* t : targets) {
        if (!t) continue;
        // Number and link are copied together. The number alone would leave an old link in force
        // over it.
        if (col == vcGuess) { t->Guess = src->Guess; t->GuessLink = src->GuessLink; }
        if (col == vcLower) { t->Lower = src->Lower; t->LowerLink = src->LowerLink; }
        if (col == vcUpper) { t->Upper = src->Upper; t->UpperLink = src->UpperLink; }
        if (col == vcUnits) { t->Units = src->Units; t->AutoUnits = 0; }
      }
    }
    if (r == target) break;
  }
}

// Goes through all variables of the shown problem and not just its rows, so hidden array elements
// are covered too. Strings and blank or infinite values are passed over, and their guesses stay as
// they were.
void TVarInfoModel::UpdateGuesses() {
  TProblemRec* p = Shown();
  for (int i = 1; p && i <= p->Model.VariableCount; ++i) {
    TVariableRec* v = p->Var(i);
    if (v && !v->IsString && v->Value != BlankValue && v->Value < InfinityValue && v->Value > -InfinityValue)
      v->Guess = v->Value;
  }
  // Tells FixArrayUnits that the guesses now differ because of solved values and not through
  // typing, so the first element's guess must not be spread over the array.
  GuessesUpdated = true;
}

// Compares the first listed element of each array with its saved copy and passes on only the
// fields that changed, so elements that were set one by one keep the rest. Units are carried only
// when carryUnits is true; Commit passes false while Ctrl is held.
void TVarInfoModel::FixArrayUnits(TVarInfoBlock& b, bool carryUnits) {
  TProblemRec* p = b.Problem;
  std::vector<std::string> done;
  for (size_t i = 0; i < b.Numbers.size(); ++i) {
    TVariableRec* first = p->Var(b.Numbers[i]);
    if (!first || !IsElementName(first->Name)) continue;
    // Taken from the saved name, because the live name may already have been edited and would no
    // longer match the other elements.
    const std::string base = NameKey(BaseOf(b.Saved[i].Name));
    if (std::find(done.begin(), done.end(), base) != done.end()) continue;
    done.push_back(base);
    const TVariableRec& copy = b.Saved[i];
    const bool guess = first->Guess != copy.Guess && !GuessesUpdated;
    const bool lower = first->Lower != copy.Lower, upper = first->Upper != copy.Upper;
    const bool format = first->Format.Kind != copy.Format.Kind || first->Format.Digits != copy.Format.Digits;
    const bool style = first->DisplayStyle != copy.DisplayStyle;
    const bool units = carryUnits && first->Units != copy.Units;
    // The array's column of the Arrays window shows the new format; the
    // window's formats are given back to the variables when the Solution
    // window is next activated.
    if ((format || units) && p == Workspace.MainProblem)
      if (TTableForm* arrays = Tables.TableForms[tkArrays].get()) {
        const auto& links = Tables.ArraysColumnLink;
        const size_t n = static_cast<size_t>(b.Numbers[i]);
        // A variable may lie beyond the link table or have a link of 0; it then has no column to
        // update.
        if (n < links.size() && links[n] > 0)
          if (TTableColumn* c = arrays->theDataLink(links[n])) c->Format = first->Format;
      }
    for (size_t j = i + 1; j < b.Numbers.size(); ++j) {
      TVariableRec* e = p->Var(b.Numbers[j]);
      if (!e || !IsElementName(b.Saved[j].Name) || NameKey(BaseOf(b.Saved[j].Name)) != base) continue;
      // A changed guess or limit reaches only elements that hold a link in the same field. A
      // number typed into a folded row has already been given to all elements by SetValueOrLink.
      if (guess && e->GuessLink) e->Guess = first->Guess;
      if (lower && e->LowerLink) e->Lower = first->Lower;
      if (upper && e->UpperLink) e->Upper = first->Upper;
      if (format) e->Format = first->Format;
      if (style) e->DisplayStyle = first->DisplayStyle;
      if (units) {
        e->Units = first->Units;
        e->AutoUnits = 0;
      }
    }
  }
}

// Renames variable i of block b (or its whole array) when its name was
// edited; false when the commit must stop.
bool TVarInfoModel::RenameOne(TVarInfoBlock& b, size_t i, bool& yesToAll) {
  // True means that the commit may go on, also when nothing was renamed or the user said no. Only
  // a name that is taken or not legal gives false. All checks and the question come before the
  // first change, so a refused name leaves variables, diagram and text untouched.
  TProblemRec* p = b.Problem;
  const int n = b.Numbers[i];
  TVariableRec* v = p->Var(n);
  const std::string oldName = b.Saved[i].Name;
  if (!v || v->Name == oldName) return true;
  // The whole array is meant when its elements are hidden, or when the new name is not that of one
  // element: Temp or Temp[] typed over T[2] renames all of T.
  const bool array = IsElementName(oldName) && (!ShowArrays || !IsElementName(v->Name) || v->Name.find("[]") != std::string::npos);
  std::string newName = v->Name;
  std::string oldBase;
  if (array) {
    oldBase = BaseOf(oldName);
    // Temp and Temp[] are both accepted for an array and lead to the same new name.
    if (newName.find('[') == std::string::npos) newName += "[]";
    // Exactly the old name means no renaming, so the element gets its own name back. A change of
    // case only, from T[] to t[], differs in the second test and goes on.
    if (NameKey(newName) == NameKey(oldBase + "[]") && newName == oldBase + "[]") {
      v->Name = oldName;
      return true;
    }
  }
  // An array is checked through a sample element, so that the name is judged together with a
  // subscript.
  const std::string checkName = array ? BaseOf(newName) + "[1]" : newName;
  // Another variable of the block already has the new name.
  for (int r = 1; r <= p->Model.VariableCount; ++r) {
    const TVariableRec* o = p->Var(r);
    if (r == n || !o) continue;
    // For an array only the bases are compared, and a base equal to the old one is no clash;
    // otherwise its own elements would stand in the way of a change of case.
    const bool clash = array ? NameKey(BaseOf(o->Name)) == NameKey(BaseOf(newName)) && NameKey(BaseOf(newName)) != NameKey(oldBase)
                             : o->Key == NameKey(newName);
    if (clash) {
      Run.MessageParams[1] = array ? oldBase + "[]" : oldName;
      Run.MessageParams[2] = newName;
      DisplayMessage(MessageText(msgVariableNameTaken), 0, true);
      return false;
    }
  }
  if (!IsLegalVariableName(checkName)) {
    Run.MessageParams[1] = newName;
    DisplayMessage(MessageText(msgNotLegalVariableName), 0, true);
    return false;
  }
  std::string place;
  // The place is named only when the workspace has more than one problem and the same name could
  // occur in several.
  if (Workspace.ProblemList.size() > 1)
    place = p == Workspace.MainProblem ? " in the main program" : " in Module " + p->Model.Name;
  if (!yesToAll) {
    const std::string question =
        array ? "Change every occurrence of array " + oldBase + "[]" + place + " to " + newName + "?"
              : "Change every occurrence of variable " + oldName + place + " to " + newName + "?";
    const int answer = DisplayMessage(question, 7, false);
    if (answer == mrAll) yesToAll = true;
    // After any other answer the old name is put back, and the commit goes on with the next
    // variable.
    if (answer != mrYes && answer != mrAll) {
      v->Name = oldName;
      return true;
    }
  }
  const std::string newBase = array ? BaseOf(newName) : std::string();
  if (array) {
    // The other elements now differ from their saved names as well. Without this the question
    // could come up again for each of them. The flag holds for the rest of the block.
    yesToAll = true;
    for (size_t j = 0; j < b.Numbers.size(); ++j) {
      const std::string& en = b.Saved[j].Name;
      if (!IsElementName(en) || NameKey(BaseOf(en)) != NameKey(oldBase)) continue;
      // Each element keeps its own subscript, taken from the saved name: T[3] becomes Temp[3].
      RenameVariable(p, b.Numbers[j], newBase + en.substr(en.find('[')));
    }
  } else {
    RenameVariable(p, n, newName);
  }
  // Two flags with different lives: renamed_ has Commit rename the table columns and is then
  // cleared, while textRenamed_ stays set, so that Restore can still undo the texts after an
  // Apply.
  renamed_ = true;
  textRenamed_ = true;
  // The diagram's statements name main-program variables only.
  if (p == Workspace.MainProblem) RenameInDiagram(array ? oldBase : oldName, array ? newBase : newName);
  // The block's text in the equations window; in the main program the texts
  // of Modules and Subprograms are left alone.
  std::string text = EquationEditor().Text();
  std::vector<std::pair<int, int>> ranges;
  if (p == Workspace.MainProblem) {
    // Collects the gaps between the other blocks. TextEnd is the last position inside a block,
    // hence the + 1: with blocks at 10 to 19 and 40 to 49 in a text of 100 characters, the ranges
    // are 0 to 10, 20 to 40 and 50 to 100. The blocks must be sorted for this, and max copes with
    // blocks that overlap.
    std::vector<std::pair<int, int>> others;
    for (TProblemRec* q : Workspace.ProblemList)
      if (q && q != p && q->Model.DefinedInText && !q->Model.Library)
        others.emplace_back(q->Model.TextStart, q->Model.TextEnd);
    std::sort(others.begin(), others.end());
    int from = 0;
    for (const auto& [a, z] : others) {
      if (a > from) ranges.emplace_back(from, a);
      from = std::max(from, z + 1);
    }
    ranges.emplace_back(from, static_cast<int>(text.size()));
  } else {
    ranges.emplace_back(p->Model.TextStart, std::min<int>(p->Model.TextEnd + 1, static_cast<int>(text.size())));
  }
  int shift = 0;
  for (auto [a, z] : ranges) {
    // The ranges were measured before any replacement, so each is moved by what the earlier ones
    // added. Two changes from T to Temp in the first range add 6, and a range that began at 20 is
    // searched from 26.
    int last = z + shift;
    const int before = last;
    ReplaceNameInText(text, a + shift, last, array ? oldBase : oldName, array ? newBase : newName, array);
    shift += last - before;
  }
  // The editor's text is set only when it differs, so a variable that does not occur in it causes
  // no edit.
  if (text != EquationEditor().Text()) EquationEditor().SetText(text);
  return true;
}

// Refuses with a beep while a typed name is still pending. Otherwise it spreads array edits,
// renames, renumbers the keys and records macro lines, in that order. The saved copies are not
// refreshed, so a Restore after an Apply still returns to the state at Open.
bool TVarInfoModel::Commit(bool ctrlHeld) {
  if (PendingCol >= 1) {
    UI().Beep();
    return false;
  }
  for (TVarInfoBlock& b : blocks_) {
    if (!b.Problem) continue;
    bool yesToAll = false;
    // Must come before the renaming: it takes the array bases from the saved names and expects the
    // first element still to look like one. Holding Ctrl keeps the units of an array's elements
    // apart.
    FixArrayUnits(b, !ctrlHeld);
    for (size_t i = 0; i < b.Numbers.size(); ++i) {
      TVariableRec* v = b.Problem->Var(b.Numbers[i]);
      if (!v) continue;
      if (v->KeyVariable < 0) v->KeyVariable = 0;
      // Units changed in the dialog no longer count as set automatically, whichever way they were
      // changed.
      if (v->Units != b.Saved[i].Units) v->AutoUnits = 0;
    }
    std::vector<std::string> arraysDone;
    for (size_t i = 0; i < b.Numbers.size(); ++i) {
      TVariableRec* v = b.Problem->Var(b.Numbers[i]);
      if (!v || v->Name == b.Saved[i].Name) continue;
      if (IsElementName(b.Saved[i].Name) && !ShowArrays) {
        const std::string base = NameKey(BaseOf(b.Saved[i].Name));
        if (std::find(arraysDone.begin(), arraysDone.end(), base) != arraysDone.end()) continue;
        // Renaming a folded array changes the names of all its elements. With the base noted, they
        // are not taken for further edits when the loop reaches them.
        arraysDone.push_back(base);
      }
      // Stopping here leaves the renamings made so far in place, in this block and in earlier
      // ones. Their saved copies are still there for a Restore.
      if (!RenameOne(b, i, yesToAll)) {
        shownCurrent_.reset();
        return false;
      }
    }
  }
  // Key numbers switched off are gone; the order follows the marks left.
  int count = 0;
  // Index 0 stays unused, hence the extra entry. The marks close up: if the second of three keys
  // was switched off, the third becomes number 2, and the variable's own mark is rewritten to
  // agree with its place in the list.
  std::array<int16_t, MaxKeyVariables + 1> order{};
  for (int i = 1; i <= Workspace.KeyVariableCount; ++i) {
    const int n = Workspace.KeyVariableOrder[static_cast<size_t>(i)];
    TVariableRec* v = Workspace.MainProblem ? Workspace.MainProblem->Var(n) : nullptr;
    if (v && v->KeyVariable > 0) {
      order[static_cast<size_t>(++count)] = static_cast<int16_t>(n);
      v->KeyVariable = static_cast<int16_t>(count);
    }
  }
  Workspace.KeyVariableOrder = order;
  Workspace.KeyVariableCount = count;
  shownCurrent_.reset();
  FixLocalArrays();
  // The parametric tables' columns take their variables' new names.
  if (renamed_) NameParametricColumns();
  renamed_ = false;
  // What the solution and residuals windows show may no longer hold; a
  // dialog opened from them to set units leaves them open.
  if (!UnitsMode)
    for (int slot : {wsSolution, wsResiduals})
      if (TWindowHandle* w = WindowInSlot(slot)) w->Hide();
  for (const std::string& line : MacroLines()) RecordMacroLine(line);
  // The two view settings reach the workspace only on a commit; a dialog that is cancelled leaves
  // them as they were.
  Workspace.ShowArrayElementsSetting = ShowArrays;
  Workspace.ShowStringVarsSetting = ShowStrings;
  Workspace.DocumentSaved = false;
  return true;
}

void TVarInfoModel::Restore() {
  for (TVarInfoBlock& b : blocks_) {
    if (TRoutineRec* r = b.Routine ? Routine(b.Routine) : nullptr) {
      // Both sizes bound the loop, so a list of locals whose length has changed since Open is not
      // read past its end.
      for (size_t i = 0; i < r->Locals.size() && i < b.SavedLocals.size(); ++i) {
        TLocalVarRec& l = r->Locals[i];
        const TLocalVarRec& saved = b.SavedLocals[i];
        // For a local only these four fields are put back, the ones the dialog's methods change;
        // the rest of the record is left alone.
        l.Units = saved.Units;
        l.Format = saved.Format;
        l.DisplayWord = saved.DisplayWord;
        l.AutoUnits = saved.AutoUnits;
      }
      continue;
    }
    for (size_t i = 0; i < b.Numbers.size(); ++i) {
      TVariableRec* v = b.Problem->Var(b.Numbers[i]);
      if (!v) continue;
      // Must be asked before the record is overwritten, since the keys are equal afterwards. A
      // name that was typed but not committed still has its old key, so copying the record is
      // enough for it; a committed one also goes through RenameVariable.
      const bool renamed = v->Key != b.Saved[i].Key;
      *v = b.Saved[i];
      if (renamed) RenameVariable(b.Problem, b.Numbers[i], b.Saved[i].Name);
    }
  }
  // A renaming committed by Apply is taken back in the texts too, so that
  // the equations name the variables the information belongs to. The
  // dialog is modal: nothing but the dialog changed them since it opened.
  if (textRenamed_) {
    if (EquationEditor().Text() != openText_) EquationEditor().SetText(openText_);
    const std::vector<std::string*> statements = DiagramStatements();
    // The texts are put back by position, which holds only while the diagram has as many
    // statements as it had at Open.
    if (statements.size() == openStatements_.size())
      for (size_t k = 0; k < statements.size(); ++k) *statements[k] = openStatements_[k];
    // Comes after the variables have their old names again, because the headings are made from
    // those names.
    NameParametricColumns();
    textRenamed_ = false;
  }
  shownCurrent_.reset();
}

// Routines have no macro lines, as only blocks with a problem are asked. Commit calls this after
// the renaming, so the lines carry the new names.
std::vector<std::string> TVarInfoModel::MacroLines() const {
  std::vector<std::string> lines;
  for (const TVarInfoBlock& b : blocks_)
    if (b.Problem)
      for (size_t i = 0; i < b.Numbers.size(); ++i)
      if (const TVariableRec* v = b.Problem->Var(b.Numbers[i])) {
        const std::string line = VarInfoMacroLine(b.Problem, *v, b.Saved[i]);
        if (!line.empty()) lines.push_back(line);
      }
  return lines;
}

// The corners may come in any order, and the area is cut to the grid. Cells are joined by TABs and
// rows by line breaks, with none after the last row. The texts come from EditText, the form that
// can be typed or pasted back.
std::string TVarInfoModel::CopyText(int top, int left, int bottom, int right) const {
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  std::string text;
  for (int r = std::max(0, top); r <= bottom && r < RowCount(); ++r) {
    if (r > std::max(0, top)) text += "\r\n";
    for (int c = std::max(0, left); c <= right && c < ColumnCount(); ++c) {
      if (c > std::max(0, left)) text += '\t';
      text += EditText(r, c);
    }
  }
  return text;
}

int TVarInfoModel::PasteText(int top, int left, int bottom, int right, const std::string& text) {
  // A clipboard without text (a picture) gives nothing to paste: an empty
  // field would set a guess to its default.
  if (text.empty()) return 0;
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  // Lines and fields; the line break that ends the last line adds no row.
  std::vector<std::vector<std::string>> cells(1);
  // "1", TAB, "2", line break, "3", line break gives the rows {1, 2} and {3}. A carriage return
  // with a line feed counts as one break, and each of them alone counts as one too.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      cells.emplace_back();
    } else if (c == '\t') {
      cells.back().emplace_back();
    } else {
      if (cells.back().empty()) cells.back().emplace_back();
      cells.back().back() += c;
    }
  }
  if (cells.size() > 1 && cells.back().empty()) cells.pop_back();
  int set = 0, pendingRow = -1, pendingCol = -1;
  auto put = [&](int r, int c, const std::string& value) {
    // Cells outside the grid or not selectable are passed over and not counted, so a paste wider
    // than the grid loses only what does not fit.
    if (r < 0 || r >= RowCount() || c < 0 || c >= ColumnCount() || !CellSelectable(r, c)) return;
    SetEditText(r, c, value);
    ++set;
    // Each later value or link sets the pending cell anew or clears it, so the first one is copied
    // here and put back at the end.
    if (PendingCol >= 0 && pendingCol < 0) {
      pendingRow = PendingRow;
      pendingCol = PendingCol;
    }
  };
  // A single value fills the whole marked area. Several values are laid out from its top left
  // corner by their own shape, and bottom and right then play no part.
  if (cells.size() == 1 && cells[0].size() <= 1) {
    const std::string value = cells[0].empty() ? std::string() : cells[0][0];
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) put(r, c, value);
  } else {
    for (size_t i = 0; i < cells.size(); ++i)
      for (size_t j = 0; j < cells[i].size(); ++j)
        put(top + static_cast<int>(i), left + static_cast<int>(j), cells[i][j]);
  }
  // The first name that named no variable stays the pending link.
  if (pendingCol >= 0) {
    PendingRow = pendingRow;
    PendingCol = pendingCol;
  }
  return set;
}

// The same condition under which CellBold marks the guess, so both single out the variables whose
// value is shown in place of a guess.
bool TVarInfoModel::PrintLineItalic(int row) const {
  const TVariableRec* v = RowVar(row);
  return v && IsMain() && v->FirstUse < 0;
}

std::string TVarInfoModel::PrintTitle(const std::string& documentFile) {
  if (documentFile.empty()) return "(Untitled)";
  const size_t slash = documentFile.find_last_of('/');
  // A job's title is the file system's name (see PrintJobTitleOf).
  return slash == std::string::npos ? documentFile : documentFile.substr(slash + 1);
}

std::vector<std::string> TVarInfoModel::PrintLines() const {
  // The widths are measured over all rows before any line is built. The name column is at least 9
  // characters wide and both get 3 more for spacing: with a longest name of 10 the column takes
  // 13.
  size_t nameWidth = 9, unitsWidth = 0;
  for (int r = 0; r < RowCount(); ++r) {
    nameWidth = std::max(nameWidth, CellText(r, vcName).size());
    unitsWidth = std::max(unitsWidth, CellText(r, vcUnits).size());
  }
  nameWidth += 3;
  unitsWidth += 3;
  // A text as wide as its column or wider keeps one blank before the next.
  auto pad = [](std::string s, size_t w) {
    if (s.size() >= w) return s + " ";
    s.resize(w, ' ');
    return s;
  };
  std::vector<std::string> lines;
  // The headings are padded to the same widths as the rows below, so any change of a width has to
  // be made in both places.
  std::string head = pad(MessageText(539), nameWidth) + pad(TrimText(MessageText(540)), 15) + pad(MessageText(541), 15) +
                     pad(MessageText(542), 15);
  head += IsMain() ? pad(TrimText(MessageText(544)), unitsWidth) + "Comment" : TrimText(MessageText(544));
  lines.push_back(TrimRightText(head));
  for (int r = 0; r < RowCount(); ++r) {
    const TVariableRec* v = RowVar(r);
    std::string l = pad(CellText(r, vcName), nameWidth);
    if (v && v->IsString) {
      // A string variable's text; the units follow 30 characters on.
      l += pad(Workspace.StringConstants.Get(static_cast<int>(v->Value)), 30);
    } else {
      // The guess (the value of a variable set by x = constant), whichever
      // the dialog shows.
      std::string guess;
      if (v && IsMain() && v->FirstUse < 0)
        guess = FormatNumber(v->Value, v->Format.Kind == fkHidden ? MakeFormat(fkAutomatic, 4) : v->Format);
      else if (v && v->GuessLink)
        guess = LinkName(v->GuessLink);
      else if (v)
        guess = FormatNumber(v->Guess, v->Format.Kind == fkHidden ? MakeFormat(fkAutomatic, 4) : v->Format);
      // CellText would answer "not appl." for the limits of a local, so the columns are left blank
      // here without asking it.
      const bool local = ShownRoutine() != 0;  // a local has no guess or limits
      l += pad(guess, 15) + pad(local ? std::string() : CellText(r, vcLower), 15) +
           pad(local ? std::string() : CellText(r, vcUpper), 15);
    }
    // Only the main program has comments, so only there are the units padded to a column;
    // elsewhere they end the line.
    l += IsMain() ? pad(CellText(r, vcUnits), unitsWidth) + CellText(r, vcComment) : CellText(r, vcUnits);
    lines.push_back(TrimRightText(l));
  }
  return lines;
}

}  // namespace kov
