/*
 * Turns the stored text of the integral-table directive into the column list, output step and
 * fresh table that the stepping code fills. SetUpIntegralTable drives the work: it clears earlier
 * column lists, splits the text at the colon and the list separators, reads the step, finds the
 * integration record of the variable and adds the columns item by item, with array ranges expanded
 * into single elements. The helpers report failure through Run.ErrorCode, so callers test it
 * before going on. Declining a warning stops the compile with msgCancelledByUser.
 */
#include "compiler/IntegralTable.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "compiler/Arrays.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/VarTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/Integration.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// Strips blanks and tabs at both ends. A text of blanks alone gives an empty string, which the
// parsing below treats as a missing item.
std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// The items of a list, split at the list separator outside brackets.
std::vector<std::string> SplitItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  // Separators count only at depth 0, so with a comma as separator "1, A, M[1..2,1..2]" gives
  // three items and the range stays whole. An unpaired "]" leaves the depth at 0.
  int depth = 0;
  for (char c : text) {
    if (c == '[') ++depth;
    else if (c == ']' && depth > 0) --depth;
    if (depth == 0 && c == Settings.ListSeparator) {
      items.push_back(Trimmed(item));
      item.clear();
    } else {
      item += c;
    }
  }
  // The last item has no separator after it and is added here. The result therefore holds at least
  // one entry, even for an empty text, and SetUpIntegralTable relies on this when it calls
  // front().
  items.push_back(Trimmed(item));
  return items;
}

// A name as the variable of that name is written (the directive's text may
// come in upper case); Text itself when there is none.
std::string WrittenName(const std::string& text) {
  const int v = FindVarIndex(text);
  const TVariableRec* r = v > 0 && Workspace.MainProblem ? Workspace.MainProblem->Var(v) : nullptr;
  return r ? r->Name : text;
}

// Shows a warning with OK (and Cancel when asked); true when it was
// accepted.
bool WarningAccepted(int message, bool withCancel) {
  // Any answer other than OK counts as declined; the callers turn that into msgCancelledByUser.
  const int answer = DisplayMessage(MessageText(message), withCancel ? 2 : 4, false);
  return answer == mrOK;
}

// Drops the table request after a step that cannot be used. If the user accepts the warning,
// ErrorCode stays clear and the compile goes on without a table; the cleared request keeps a later
// call from reporting the same step again.
void RejectOutputStep(const std::string& text) {
  SetMessageParam(1, text);
  if (!WarningAccepted(msgIntegralTableStep, false)) Run.ErrorCode = msgCancelledByUser;
  Compilation.IntegralTableRequest.clear();
}

// Limited is set once the column limit has been reported: later variables
// are left out.
void AddIntegralTableColumn(TIntegrationRec& r, const std::string& written, bool& limited) {
  if (limited) return;
  std::string name = written.substr(0, MaxNameLength);
  // An operator character marks the item as an expression, which cannot be a column. This is
  // tested before the lookup, so the user gets the syntax message and not the one about an unknown
  // variable.
  if (name.find_first_of("+-*/") != std::string::npos) {
    SetMessageParam(1, "IntegralTable");
    Run.PendingHelpContext = 318;
    DisplayMessage(MessageText(msgDirectiveSyntax) + "  " + MessageText(msgIntegralTableExpression), 0,
                   true);
    // Shown: the compile ends quietly, and a batch run reports the syntax error.
    Run.ErrorCode = msgCancelledByUser;
    Run.LastOfferedError = msgDirectiveSyntax;
    return;
  }
  const int v = FindVarIndex(name);
  if (Run.ErrorCode > 0) return;
  if (v <= 0) {
    SetMessageParam(1, written);
    // Accepting the warning leaves this variable out and keeps the other columns; declining stops
    // the compile.
    if (!WarningAccepted(msgIntegralTableVariableNotFound, true)) Run.ErrorCode = msgCancelledByUser;
    return;
  }
  r.TableColumnCount += 1;
  // The count is raised first and then compared, so exactly MaxIntegralTableColumns variables fit
  // without a warning. The next one brings the warning and the count is set back to the limit.
  if (r.TableColumnCount > MaxIntegralTableColumns) {
    SetMessageParam(1, std::to_string(MaxIntegralTableColumns));
    SetMessageParam(2, "in the Integral table.  Remaining variables will not be included");
    const bool accepted = WarningAccepted(msgColumnLimit, true);
    limited = true;
    r.TableColumnCount = MaxIntegralTableColumns;
    // The variable takes the place of the last one listed; later ones are left out.
    r.TableColumns.resize(static_cast<size_t>(MaxIntegralTableColumns) + 1);
    r.TableColumns.push_back(static_cast<int16_t>(v));
    if (!accepted) Run.ErrorCode = msgCancelledByUser;
    r.RowsWritten = 0;
    return;
  }
  // The first listed variable goes to index 2, because index 0 is unused and index 1 holds the
  // integration variable. With a count of 1 the vector gets size 3 and the new entry is its last.
  r.TableColumns.resize(static_cast<size_t>(r.TableColumnCount) + 2);
  r.TableColumns[static_cast<size_t>(r.TableColumnCount) + 1] = static_cast<int16_t>(v);
  r.RowsWritten = 0;
}

// One index range of an array item: "a..b" or a single index "a".
bool ReadRange(const std::string& text, int& low, int& high) {
  const size_t dots = text.find("..");
  if (dots == std::string::npos) {
    // A single index is a range of one element, so the loops over the ranges need no special case
    // for it.
    low = high = EvaluateSubscript(text, 0, static_cast<int>(text.size()));
  } else {
    low = EvaluateSubscript(text, 0, static_cast<int>(dots));
    if (Run.ErrorCode > 0) return false;
    // The high limit starts two characters after the first dot. For "2..5" the dots are found at
    // 1, so low is read from position 0 up to 1 and high from 3 up to 4.
    high = EvaluateSubscript(text, static_cast<int>(dots) + 2, static_cast<int>(text.size()));
  }
  if (Run.ErrorCode > 0) return false;
  // Equal limits are allowed and give one element; a descending range such as 3..1 is an error.
  if (high < low) {
    Run.ErrorCode = msgBadSubscript;
    return false;
  }
  return true;
}

// Expands an array range into one column per element, the last subscript running fastest:
// M[1..2,1..2] adds M[1,1], M[1,2], M[2,1] and M[2,2] in that order when the list separator is a
// comma. Each element goes through AddIntegralTableColumn, so unknown elements and the column
// limit are handled as for plain names.
void AddIntegralTableArray(TIntegrationRec& r, const std::string& item, bool& limited) {
  const size_t open = item.find('[');
  const size_t shut = item.rfind(']');
  if (open == std::string::npos || open == 0) {
    Run.ErrorCode = msgSyntaxErrorShort;
    return;
  }
  if (shut == std::string::npos || shut < open) {
    Run.ErrorCode = msgUnmatchedSubscriptBrackets;
    return;
  }
  const std::string base = Trimmed(item.substr(0, open));
  const std::string inside = item.substr(open + 1, shut - open - 1);
  std::vector<std::string> parts;
  {
    std::string part;
    for (char c : inside) {
      // A comma is accepted between subscripts as well as the list separator. The element names
      // built below use the list separator alone.
      if (c == Settings.ListSeparator || c == ',') {
        parts.push_back(Trimmed(part));
        part.clear();
      } else {
        part += c;
      }
    }
    parts.push_back(Trimmed(part));
  }
  // The arrays for the limits and the nested loops hold three dimensions, so a fourth must be
  // refused before they are filled.
  if (parts.size() > 3) {
    Run.ErrorCode = msgCommonTooManyDimensions;
    return;
  }
  int low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  for (size_t k = 0; k < parts.size(); ++k)
    if (!ReadRange(parts[k], low[k], high[k])) return;
  const std::string sep(1, Settings.ListSeparator);
  const int n = static_cast<int>(parts.size());
  // The loops end at the first error, so a declined warning is not followed by one for each
  // remaining element.
  for (int i = low[0]; i <= high[0] && Run.ErrorCode <= 0; ++i) {
    if (n == 1) {
      AddIntegralTableColumn(r, base + "[" + std::to_string(i) + "]", limited);
      continue;
    }
    for (int j = low[1]; j <= high[1] && Run.ErrorCode <= 0; ++j) {
      if (n == 2) {
        AddIntegralTableColumn(r, base + "[" + std::to_string(i) + sep + std::to_string(j) + "]", limited);
        continue;
      }
      for (int k = low[2]; k <= high[2] && Run.ErrorCode <= 0; ++k)
        AddIntegralTableColumn(r, base + "[" + std::to_string(i) + sep + std::to_string(j) + sep +
                                      std::to_string(k) + "]",
                               limited);
    }
  }
}

// The step of the rows: a number, or a variable whose value is known.
bool ReadOutputStep(const std::string& text, Extended& step) {
  if (text.empty()) return false;
  if (IsNameLetter(text[0])) {
    const int v = FindVarIndex(text);
    const TVariableRec* r = v > 0 ? Workspace.MainProblem->Var(v) : nullptr;
    // A name serves as the step only if its value is already there at this point: an unknown name,
    // a positive FirstUse or a blank value is refused. The value is copied, so the step stays at
    // what it was when the table was set up.
    if (!r || r->FirstUse > 0 || r->Value == BlankValue) return false;
    step = r->Value;
    return true;
  }
  bool ok = false;
  step = TextToValue(text, ok);
  // Zero passes, since it asks for a row at every step; text that is no number, an infinite value
  // and the blank marker do not.
  return ok && std::isfinite(static_cast<double>(step)) && step != BlankValue;
}

}  // namespace

// For "x: 0.5, A, T[1..2]" the record of x gets OutputStep 0.5, TableColumnCount 3 and
// TableColumns {0, x, A, T[1], T[2]}, with variable indices in place of the names. The table then
// has four columns, because the count leaves out the integration variable.
bool SetUpIntegralTable() {
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return true;
  // The table belongs to the record the directive of this text names, to no
  // other (a text without the directive writes no table).
  for (TIntegrationRec& r : m->Model.Integrations) {
    r.TableColumnCount = 0;
    r.TableColumns.clear();
  }
  const std::string request = Trimmed(Compilation.IntegralTableRequest);
  if (request.empty()) return true;
  // The indices found from here on are used with the main problem's variables, so the names have
  // to be looked up in that problem.
  const TCurrentProblemScope inMain(m);

  const size_t colon = request.find(':');
  if (colon == std::string::npos) {
    SetMessageParam(1, "$IntegralTable");
    Run.ErrorCode = msgDirectiveSyntax;
    return false;
  }
  const std::string variableName = Trimmed(request.substr(0, colon));
  std::vector<std::string> items = SplitItems(request.substr(colon + 1));
  const std::string stepText = items.front();
  Extended step = 0;
  if (stepText.empty()) {
    RejectOutputStep("?");
    // True when the warning was accepted: having no table is not a reason to stop the compile.
    return Run.ErrorCode <= 0;
  }
  if (!ReadOutputStep(stepText, step)) {
    RejectOutputStep(WrittenName(stepText));
    return Run.ErrorCode <= 0;
  }

  int32_t count = 0;
  // Assigns the slots searched below and sets their count; records are examined from index 1 up to
  // that count.
  AssignIntegrationSlots(m, count);
  if (Run.ErrorCode > 0) return false;
  const int v = FindVarIndex(variableName);
  int32_t slot = 0;
  for (int32_t k = 1; k <= count && v > 0; ++k)
    if (m->Model.Integrations[static_cast<size_t>(k)].Variable == v) {
      slot = k;
      break;
    }
  if (slot == 0) {
    SetMessageParam(1, WrittenName(variableName));
    DisplayMessage(MessageText(msgNotIntegrationVariable), 4, false);
    Compilation.IntegralTableRequest.clear();
    return true;
  }
  TIntegrationRec& r = m->Model.Integrations[static_cast<size_t>(slot)];
  r.TableColumnCount = 0;
  r.TableColumns.assign(2, 0);
  r.TableColumns[1] = static_cast<int16_t>(v);
  r.OutputStep = step;
  r.RowsWritten = 0;
  bool limited = false;
  for (size_t k = 1; k < items.size() && Run.ErrorCode <= 0; ++k) {
    const std::string& item = items[k];
    if (item.empty()) {
      // An empty item is an error only while no column has been added, as in "x: 1,,A". After the
      // first column it is skipped, so a trailing separator does no harm.
      if (r.TableColumnCount == 0) {
        SetMessageParam(1, "$IntegralTable");
        DisplayMessage(MessageText(msgDirectiveSyntax), 4, false);
        Run.ErrorCode = msgCancelledByUser;
        Run.LastOfferedError = msgDirectiveSyntax;
      }
      continue;
    }
    if (item.find('[') != std::string::npos && item.find("..") != std::string::npos)
      AddIntegralTableArray(r, item, limited);
    else
      AddIntegralTableColumn(r, item, limited);
  }
  // Discards a partly built column list, so that a stopped compile leaves no columns in the
  // record.
  if (Run.ErrorCode > 0) {
    r.TableColumnCount = 0;
    r.TableColumns.clear();
    return false;
  }
  if (r.TableColumnCount < 1) return true;

  // A fresh table; the widths of the columns of the old one are kept with
  // their variables.
  Tables.NewTableKind = tkIntegral;
  if (TTableForm* old = Tables.TableForms[tkIntegral].get()) {
    // The widths must be saved before DestroyTableForm, because they are held in the columns of
    // the old form.
    for (TTableColumn* c = old->Columns.get(); c; c = c->Next.get())
      if (TVariableRec* var = m->Var(c->VarIndex)) var->IntegralTableWord = static_cast<int16_t>(c->Width);
    DestroyTableForm(tkIntegral);
  }
  const int32_t columns = r.TableColumnCount + 1;
  // CreateTableForm takes no arguments; the table kind and size are set in Tables before the call.
  Tables.TableCols[tkIntegral] = columns;
  Tables.TableRows[tkIntegral] = 21;
  TTableForm* form = CreateTableForm();
  if (!form || Run.ErrorCode > 0) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgOutOfMemory;
    r.TableColumnCount = 0;
    return false;
  }
  int32_t k = 1;
  // Form columns and TableColumns are walked in step, both from 1, so the first column shows the
  // integration variable. The counter also advances past an entry without a variable, which keeps
  // later columns aligned.
  for (TTableColumn* c = form->Columns.get(); c && k <= columns; c = c->Next.get(), ++k) {
    const TVariableRec* var = m->Var(r.TableColumns[static_cast<size_t>(k)]);
    if (!var) continue;
    c->Header = var->Name;
    c->VarIndex = r.TableColumns[static_cast<size_t>(k)];
    c->Format = var->Format;
    // A remembered width outside 21 to 240 is ignored and the new column keeps the width it was
    // created with.
    if (var->IntegralTableWord >= 21 && var->IntegralTableWord <= 240) c->Width = var->IntegralTableWord;
  }
  // One entry per column, the integration variable included, plus the unused index 0.
  r.ColumnLastValues.assign(static_cast<size_t>(columns) + 1, 0);
  return true;
}

}  // namespace kov
