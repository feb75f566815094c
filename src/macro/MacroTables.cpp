// NEWTABLE, ALTERVAL, the cell assignment PARAMETRIC[...] / LOOKUP[...] and
// SAVETABLE, on the table models.
#include <algorithm>
#include <cmath>
#include <functional>

#include "compiler/VarTable.h"
#include "core/QuotedParam.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/MessageTally.h"
#include "core/Messages.h"
#include "core/NotedFileNames.h"
#include "core/EquationEditor.h"
#include "core/Numbers.h"
#include "core/CompileStats.h"
#include "core/Problems.h"
#include "core/Services.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "macro/MacroCommands.h"
#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/OutsideControl.h"
#include "macro/MacroRunner.h"
#include "plot/PlotModel.h"
#include "tables/LookupFiles.h"
#include "tables/TableState.h"

namespace kov {

namespace {

const char* TableKindWord(int32_t kind) { return kind == tkLookup ? "Lookup" : "Parametric"; }

// The variable Name of the main program, made when absent (0 when it cannot be).
int32_t FindOrAddMainVariable(const std::string& name) {
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  std::string read = name;
  return Workspace.MainProblem && MacroVariableName(read) ? FindOrAddVariable(read, -1, -1) : 0;
}

// The column of the current parametric table that shows variable V.
TTableColumn* ColumnOfVariable(TTableForm& form, int32_t v) {
  for (TTableColumn* c = form.Columns.get(); c; c = c->Next.get())
    if (c->VarIndex == v) return c;
  return nullptr;
}

void RejectMacroStatement(const std::string& statement) {
  Run.ErrorCode = msgUnrecognizedCommand;
  SetLiteralMessageParam(1, statement.substr(0, 120));
}

}  // namespace

bool MacroNewTable(const std::string& statement, bool log) {
  const std::string upper = UpperCase1252(TrimLeftText(statement));
  if (upper.rfind("NEWTABLE", 0) != 0) return false;
  const size_t blank = upper.find(' ');
  if (blank == std::string::npos) {
    Run.ErrorCode = msgMacroNewTableFormat;
    return true;
  }
  std::string rest = upper.substr(blank + 1);
  // The same words as written, read in step with the capitalised ones: the
  // variables are looked up as the equations spell them (an accented
  // lower-case letter is not its capital there).
  std::string restWritten = TrimLeftText(statement).substr(blank + 1);
  std::string written;
  auto nextWord = [&]() {
    written = NextWord(restWritten);
    return NextWord(rest);
  };
  std::string name = nextWord();
  if (name.empty()) return true;
  name = StripQuotes(name);
  // A string variable holding the name is looked up as written; a plain
  // name stays in capitals, as tables made by macro have always been named.
  const std::string nameWritten = StripQuotes(written);
  const std::string named = StringVariableValue(nameWritten, false, true);
  if (named != nameWritten) name = named;
  std::string word = nextWord();
  if (word.rfind("ROW", 0) == 0 || word.rfind("RUN", 0) == 0) word = nextWord();
  int32_t runs = 0;
  // The count may be a variable: looked up as written too.
  if (!ReadMacroCount(written, true, runs)) {
    // The messages name the word in capitals, as they always have.
    if (Run.ErrorCode == msgNotDefinedYet || Run.ErrorCode == msgMacroNotWholeNumber)
      SetMessageParam(1, word.substr(0, 120));
    return true;
  }
  if (runs == 0) return true;
  if (runs < 1 || runs > 99999) {
    Run.ErrorCode = msgMacroNewTableFormat;
    return true;
  }
  if (log)
    MacroLog("Creating Parametric Table '" + name + "'" + " with " + std::to_string(runs) +
             " rows and variables " + TrimText(rest));
  Tables.ParamColumnCount = 0;
  Tables.ParamTableVarIndex.assign(1, 0);
  while (true) {
    NextWord(rest);
    const std::string v = NextWord(restWritten);
    if (v.empty()) break;
    const int32_t n = FindOrAddMainVariable(v);
    if (n <= 0 || n > 32767) break;
    Tables.ParamTableVarIndex.push_back(static_cast<int16_t>(n));
    ++Tables.ParamColumnCount;
  }
  if (Run.ErrorCode > 0) return true;
  if (Tables.ParamColumnCount > 0 && !NewParametricTable(runs, name) && Run.ErrorCode <= 0)
    Run.ErrorCode = msgMacroNewTableFormat;
  return true;
}

void RefuseWithoutParametricTable(const std::string& command) {
  // The catalogue's text names the command that first raised it.
  std::string text = MessageText(msgMacroNoParametricTable);
  const std::string first = "ALTERVAL";
  if (text.rfind(first, 0) == 0) text.replace(0, first.size(), command);
  Run.ErrorCode = msgTextInErrorText;
  Run.ErrorText = text;
  Macro.TextErrorNumber = msgMacroNoParametricTable;
}

bool MacroAlterVal(const std::string& statement, bool log) {
  const std::string upper = UpperCase1252(TrimLeftText(statement));
  std::string rest = upper;
  // The words as written, in step with the capitalised ones: the column's
  // variable is looked up as the equations spell it.
  std::string restWritten = TrimLeftText(statement);
  NextWord(rest);
  NextWord(restWritten);
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) {
    RefuseWithoutParametricTable("ALTERVAL");
    return true;
  }
  Extended firstValue = 1, step = 0;
  std::string tab = NextWord(rest);
  NextWord(restWritten);
  tab = StripQuotes(tab);
  const int32_t index = form->FindTab(tab);
  if (index < 0) {
    RefuseWithoutParametricTable("ALTERVAL");
    return true;
  }
  if (index != form->TabIndex) {
    form->TabIndex = index;
    form->TabControl1Change();
  }
  int32_t firstRow = 1, lastRow = Tables.TableRows[tkParametric];
  const std::string name = NextWord(rest);
  // Looked up, never made: a name that is no column adds no variable.
  const int32_t v = MainVariableIndex(NextWord(restWritten));
  TTableColumn* column = v > 0 ? ColumnOfVariable(*form, v) : nullptr;
  if (!column) {
    // Not a column: an error said as the other commands say theirs (a batch
    // run goes on and ends with exit code 1).
    Run.ErrorCode = 0;
    SetMessageParam(1, "Variable " + name);
    SetMessageParam(2, "Parametric");
    ReportMacroError(MessageText(msgNotInTable) + " " + statement);
    return true;
  }
  enum { None, Clear, Last, Increment, Multiply } mode = None;
  MacroLogAppend("Altering values for " + name + "  ");
  while (!TrimText(rest).empty()) {
    const std::string word = NextWord(rest);
    Extended x = 0;
    auto number = [&](Extended& into) {
      const std::string w = NextWord(rest);
      if (!ReadMacroNumber(w, into)) {
        RejectMacroStatement(statement);
        return std::string();
      }
      return w;
    };
    if (word == "ROWS" || word.empty()) continue;
    if (word.find("..") != std::string::npos) {
      const size_t dots = word.find("..");
      bool ok1 = false, ok2 = false;
      const int a = ParseInteger(word.substr(0, dots), ok1);
      const int b = ParseInteger(word.substr(dots + 2), ok2);
      if (!ok1 || !ok2) {
        RejectMacroStatement(statement);
        break;
      }
      firstRow = a;
      lastRow = b;
      MacroLogAppend(std::to_string(a) + ".." + std::to_string(b) + "  ");
    } else if (word == "FIRST") {
      const std::string w = number(x);
      if (Run.ErrorCode > 0) break;
      firstValue = x;
      MacroLogAppend("First=" + w + "  ");
    } else if (word == "CLEAR") {
      mode = Clear;
      firstValue = BlankValue;
      step = 0;
      MacroLogAppend("Clear ");
    } else if (word == "LAST") {
      const std::string w = number(x);
      if (Run.ErrorCode > 0) break;
      mode = Last;
      // Over one row there is no step to take: the row gets the first value.
      step = lastRow != firstRow ? (x - firstValue) / (lastRow - firstRow) : 0;
      MacroLogAppend("Last=" + w + "  ");
    } else if (word.rfind("INC", 0) == 0) {
      const std::string w = number(x);
      if (Run.ErrorCode > 0) break;
      mode = Increment;
      step = x;
      MacroLogAppend("Inc=" + w + "  ");
    } else if (word.rfind("MULT", 0) == 0) {
      const std::string w = number(x);
      if (Run.ErrorCode > 0) break;
      mode = Multiply;
      step = x;
      MacroLogAppend("Mult=" + w + "  ");
    } else {
      // A word the statement does not know (the "5" of "FIRST=0,5", whose
      // comma ends the number) would otherwise be passed over, and the
      // column filled from another value than the one written.
      RejectMacroStatement(statement);
      break;
    }
  }
  if (Run.ErrorCode <= 0 && mode != None) {
    const int32_t rows = Tables.TableRows[tkParametric];
    Extended value = firstValue;
    for (int32_t row = std::max(firstRow, 1); row <= std::min(lastRow, rows); ++row) {
      form->SetmyCell(0, 1, value, row, column->ColNo, 1);
      if (mode == Multiply) value *= step;
      else value += step;
    }
  }
  if (log) MacroLogEnd();
  else Macro.LogLinePending.clear();
  return true;
}

bool MacroSetCell(const std::string& upper, bool log, const std::string& written) {
  std::string rest = TrimLeftText(upper);
  const std::string first = NextWord(rest);
  const int32_t kind = first.rfind("PARAMETRIC[", 0) == 0 ? tkParametric : tkLookup;
  const size_t open = first.find('[');
  const size_t close = first.rfind(']');
  if (close == std::string::npos || close < open) return false;
  const std::string inside = first.substr(open + 1, close - open - 1);
  // The tab, row and column are separated by a comma or by the ";" of a
  // decimal comma, which cannot be read otherwise here (the row and the
  // column are whole numbers): a line written under either separator plays
  // under both. A separator inside the quoted tab name separates nothing.
  const auto separatorFrom = [&inside](size_t from) {
    bool quoted = false;
    for (size_t i = from; i < inside.size(); ++i) {
      if (inside[i] == '\'') quoted = !quoted;
      else if (!quoted && (inside[i] == ',' || inside[i] == ';' || inside[i] == Settings.ListSeparator)) return i;
    }
    return std::string::npos;
  };
  const size_t s1 = separatorFrom(0);
  const size_t s2 = s1 == std::string::npos ? s1 : separatorFrom(s1 + 1);
  if (s2 == std::string::npos) return false;
  TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
  if (!form) return false;
  const std::string tab = StripQuotes(TrimText(inside.substr(0, s1)));
  const int32_t index = form->FindTab(tab);
  if (index < 0) return false;
  bool okRow = false, okCol = false;
  const int row = ParseInteger(TrimText(inside.substr(s1 + 1, s2 - s1 - 1)), okRow);
  const int col = ParseInteger(TrimText(inside.substr(s2 + 1)), okCol);
  if (!okRow || !okCol) return false;
  // The value is the word after "=": a blank before the "=" ends the first
  // word there, and the "=" is then still to be passed.
  rest = TrimLeftText(rest);
  if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
  const std::string text = TrimText(NextWord(rest));
  // One value: a word after it (the "5" of "7,5", whose comma ends the
  // number) would otherwise be passed over and the cell given another value.
  if (!TrimText(rest).empty()) {
    RejectMacroStatement(TrimText(written));
    return true;
  }
  const int32_t rows = form->TableRowCount(index + 1);
  int32_t cols = 0;
  for (const TTableColumn* c = form->TableColumns(index + 1); c; c = c->Next.get()) ++cols;
  if (row >= 1 && row <= rows && (col < 1 || col > cols)) {
    SetMessageParam(1, std::to_string(col));
    SetMessageParam(2, TableKindWord(kind));
    ReportMacroError(MessageText(msgColumnOutsideTable));
    return true;
  }
  if (row < 1 || row > rows) {
    SetMessageParam(1, std::to_string(row));
    SetMessageParam(2, TableKindWord(kind));
    // The "equation" of a macro is its line, as the user wrote it.
    SetMessageParam(3, TrimText(written));
    ReportMacroError(MessageText(msgLookupRowOutside));
    return true;
  }
  if (index != form->TabIndex) {
    form->TabIndex = index;
    form->TabControl1Change();
  }
  bool found = false, isString = false;
  form->StrVarType(col, found, isString);
  Extended value = BlankValue;
  if (isString) {
    if (!text.empty()) value = AddStringConstant(StripQuotes(text));
  } else if (!text.empty() && !ReadMacroNumber(text, value)) {
    SetMessageParam(1, std::to_string(row));
    SetMessageParam(2, std::to_string(col));
    SetMessageParam(3, TableKindWord(kind));
    ReportMacroError(MessageText(msgNonNumericTableCell));
    return true;
  }
  form->SetmyCell(0, 1, value, row, col, 1);
  if (log)
    MacroLog("Setting " + std::string(TableKindWord(kind)) + " table '" + tab + "' row " +
             std::to_string(row) + ", column " + std::to_string(col) + " to " + text);
  return true;
}

bool MacroSaveTable(const std::string& statement, bool log) {
  std::string file, chosen;
  bool a = false, t = false, e = false, n = false, carry = false;
  if (!ParseSaveCommand("SAVETABLE", statement, file, chosen, a, t, e, n, carry)) return false;
  if (!carry) return true;
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (log) MacroLog("Saving Parametric Table to file " + file);
  Run.ErrorCode = 0;
  const std::string path = MacroSavePath(file, chosen);
  if (!MacroMayWriteFile(path)) return true;
  form->SaveTable(path, a);
  return true;
}

namespace {

// The 0-based lookup tab named Name (case ignored; the last of equal names),
// -1 when none.
int32_t FindLookupTab(const TTableForm& form, const std::string& name) {
  const std::string wanted = UpperCase1252(name);
  const std::vector<std::string> captions = form.TabCaptions();
  for (size_t i = captions.size(); i-- > 0;)
    if (UpperCase1252(captions[i]) == wanted) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

bool MacroNewLook(const std::string& upper, bool log) {
  std::string rest = TrimLeftText(upper);
  if (NextWord(rest).rfind("NEWLOOK", 0) != 0) return false;
  std::string name = StripQuotes(NextWord(rest));
  if (name.empty()) return true;
  name = StringVariableValue(name, false, true);
  int32_t rows = 0, cols = 0;
  int32_t failure = 0;
  while (!TrimText(rest).empty()) {
    const std::string word = NextWord(rest);
    if (word != "ROWS" && word != "COLS") continue;
    const std::string count = NextWord(rest);
    int32_t n = 0;
    Run.ErrorCode = 0;
    if (!ReadMacroCount(count, true, n)) {
      // The first failure is the one reported; the reading goes on.
      if (failure == 0) {
        failure = Run.ErrorCode;
        if (failure == msgNotDefinedYet) SetMessageParam(1, count.substr(0, 120));
      }
      continue;
    }
    (word == "ROWS" ? rows : cols) = n;
  }
  Run.ErrorCode = failure;
  if (failure > 0) return true;
  // A table without a row or a column cannot be shown or filled: refused
  // before anything is made.
  if (rows < 1 || cols < 1 || rows > 99999 || cols > 32767) {
    Run.ErrorCode = msgMacroNewLookSize;
    SetLiteralMessageParam(1, name.substr(0, 120));
    return true;
  }
  if (!NewLookupTable(name, rows, cols)) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgMacroNewLookSize;
    SetLiteralMessageParam(1, name.substr(0, 120));
    return true;
  }
  if (log)
    MacroLog("New Lookup Table '" + name + "'" + " with " + std::to_string(rows) + " rows and " +
             std::to_string(cols) + " columns.");
  return true;
}

namespace {

// The string variable Name of the main program (made when absent) takes
// Text as its value, fixed as an input is.
void SetMacroStringVariable(const std::string& name, const std::string& text) {
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return;
  const TCurrentProblemScope inMain(m);
  int32_t v = MainVariableIndex(name);
  if (v <= 0) {
    const int32_t saved = Run.ErrorCode;
    std::string read = name;
    if (!MacroVariableName(read)) return;
    AddVariable(read);
    if (Run.ErrorCode > 0) return;
    Run.ErrorCode = saved;
    v = MainVariableIndex(read);
  }
  TVariableRec* r = v > 0 ? m->Var(v) : nullptr;
  if (!r) return;
  r->Value = AddStringConstant(text);
  r->SavedValue = r->Value;
  r->IsString = 1;
  const int16_t old = r->FirstUse;
  r->FirstUse = -1;
  if (old > 0) RemoveFromFirstUseList(v);
}

}  // namespace

bool MacroOpenLook(const std::string& statement, bool log) {
  std::string rest = TrimLeftText(statement);
  if (UpperCase1252(NextWord(rest)).rfind("OPENLOOK", 0) != 0) return false;
  std::string name = NextWord(rest);
  const size_t dollar = name.find('$');
  if (dollar != std::string::npos && dollar + 1 == name.size())
    name = StringVariableValue(name, false, false);
  name = StripQuotes(name);
  // The file: the one chosen in the dialog (the file system's name), else
  // the one the macro's text names.
  std::string path;
  if (name == "?") {
    // The user chooses the file; Cancel leaves "?", which no file is called.
    const std::string chosen = Services().BrowseForLookupFile(std::string(), true);
    if (!chosen.empty()) {
      path = chosen;
      // The log, the messages and the string variable hold the program's text.
      name = NotedFileName(chosen);
      const size_t slash = chosen.find_last_of('/');
      if (slash != std::string::npos) AddSearchDirectory(chosen.substr(0, slash + 1));
      // "OPENLOOK ? F$": the string variable receives the file's name.
      std::string rest2 = rest;
      const std::string target = NextWord(rest2).substr(0, 30);
      if ((target.size() > 1 && target.back() == '$') || target.find("$[") != std::string::npos)
        SetMacroStringVariable(target, name);
    }
  }
  if (path.empty() && !name.empty() && name != "?") path = LocateMacroFile(name);
  if (path.empty()) {
    // Refused, the run's error saying why.
    if (name != "?" && MacroFileNameRefused(name)) return true;
    Run.ErrorCode = msgLookupTableNotFound;
    SetLiteralMessageParam(1, name.substr(0, 120));
    ReportMacroError(MessageText(msgLookupTableNotFound));
    return true;
  }
  std::string format;
  const size_t at = UpperCase1252(rest).find("/FORMAT");
  if (at != std::string::npos) {
    format = TrimText(rest.substr(at + 7));
    if (!format.empty() && format[0] == '=') format = TrimText(format.substr(1));
    const size_t blank = format.find(' ');
    if (blank != std::string::npos) format = format.substr(0, blank);
    if (!format.empty() && format.back() == '$') format = StringVariableValue(format, false, false);
    format = StripQuotes(format);
    if (!format.empty()) {
      const std::string located = LocateMacroFile(format);
      if (!located.empty()) format = located;
      else if (MacroFileNameRefused(format))
        return true;
      else
        format = TextFileName(format);  // not found: the reader says so, naming it
    }
  }
  if (log) MacroLog("Opening Lookup File " + name);
  Run.ErrorCode = 0;
  const int32_t result = ReadLookupFile(path, format, false);
  // A file that did not read (its fault shown already) ends the run with
  // what was wrong with it, not as if the user had stopped the run.
  if (result != 0 && Run.ErrorCode == msgCancelledByUser) {
    SetMessageParam(1, std::to_string(result));
    SetLiteralMessageParam(2, name.substr(0, 120));
    Run.ErrorCode = msgReadFileError;
  }
  return true;
}

bool MacroDeleteLook(const std::string& upper, bool log) {
  std::string rest = TrimLeftText(upper);
  if (NextWord(rest).rfind("DELETELOOK", 0) != 0) return false;
  const std::string word = NextWord(rest);
  TTableForm* form = Tables.TableForms[tkLookup].get();
  if (!form || word.empty()) return true;
  int32_t index = -1;
  const bool quoted = word.size() >= 2 && (word[0] == '\'' || word[0] == '"');
  if (quoted) index = FindLookupTab(*form, StripQuotes(word));
  if (index < 0 && !quoted &&
      ((word.back() == '$') || word.find("$[") != std::string::npos) &&
      MainVariableIndex(word) > 0)
    index = FindLookupTab(*form, StringVariableValue(word, word.find("$[") != std::string::npos, false));
  if (index < 0) index = FindLookupTab(*form, word);
  int32_t number = index + 1;
  if (index < 0) {
    bool ok = false;
    number = ParseInteger(word, ok);
    if (!ok) return true;
  }
  const int32_t tabs = static_cast<int32_t>(Tables.TableLists[tkLookup].size());
  if (number < 1 || number > tabs) return true;
  const std::string name = Tables.TableLists[tkLookup][static_cast<size_t>(number - 1)]
                               ? Tables.TableLists[tkLookup][static_cast<size_t>(number - 1)]->Name
                               : word;
  Run.ErrorCode = 0;
  // As the Delete Tables command: compiled equations may refer to the
  // table by its number, so the compiled state goes with it.
  DeleteTables(tkLookup, {number});
  if (log) {
    std::string line = "DELETELOOKUP " + name;
    if (Run.ErrorCode != 0) line += " ErrCode = " + std::to_string(Run.ErrorCode);
    MacroLog(line);
  }
  return true;
}

bool MacroSaveLook(const std::string& statement, bool log) {
  std::string file, chosen;
  bool a = false, t = false, e = false, n = false, carry = false;
  if (!ParseSaveCommand("SAVELOOK", statement, file, chosen, a, t, e, n, carry)) return false;
  if (!carry) return true;
  if (log) MacroLog("Saving Lookup Table to file " + file);
  const std::string ext = file.size() >= 4 ? UpperCase1252(file.substr(file.size() - 4)) : "";
  if (ext == ".CSV") n = e = false;
  if (ext == ".LKT") a = t = e = n = false;
  if (e) t = false;
  Run.ErrorCode = 0;
  const std::string path = MacroSavePath(file, chosen);
  if (!MacroMayWriteFile(path)) return true;
  WriteLookupFile(path, tkLookup, false, false, a, t, n, e);
  return true;
}

bool MacroSaveArr(const std::string& statement, bool log) {
  std::string file, chosen;
  bool a = false, t = false, e = false, n = false, carry = false;
  if (!ParseSaveCommand("SAVEARR", statement, file, chosen, a, t, e, n, carry)) return false;
  if (!carry) return true;
  if (log) MacroLog("Saving Arrays Table to file " + file);
  Run.ErrorCode = 0;
  const std::string path = MacroSavePath(file, chosen);
  if (!MacroMayWriteFile(path)) return true;
  WriteLookupFile(path, tkArrays, false, false, a, t, n, e);
  return true;
}

bool MacroSaveSol(const std::string& statement, bool log) {
  std::string file, chosen;
  bool a = false, t = false, e = false, n = false, carry = false;
  if (!ParseSaveCommand("SAVESOL", statement, file, chosen, a, t, e, n, carry)) return false;
  if (!carry) return true;
  // The text form of the saved lines belongs to the solution display, which
  // installs the writer; without it there is nothing to write them with.
  const TSolutionSaver saver = GetSolutionSaver();
  if (!saver) {
    Run.ErrorCode = msgMacroCommandNotAvailable;
    SetMessageParam(1, FirstWordUpper(statement));
    return true;
  }
  if (log) MacroLog("Saving Solution Window to file " + file);
  Run.ErrorCode = 0;
  // Without a solution the variables hold guesses or what a failed solve
  // left: written as a solution they would be taken for one. A solve of
  // this run counts until another document is opened, whatever the macro
  // assigned since.
  if (!Workspace.SolutionAvailable && Macro.SolvedValues.empty()) {
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = "The solution was not saved to " + file.substr(0, 120) +
                    ": there is no solution.  Solve the equations first (SOLVE); a solve that failed leaves none.";
    return true;
  }
  const std::string path = MacroSavePath(file, chosen);
  if (!MacroMayWriteFile(path)) return true;
  if (int io = 0; !saver(path, a, io)) {
    std::string text;
    Run.ErrorCode = WriteFailureMessage(path, io, text);
  }
  return true;
}

// ---- COPY and PASTE ------------------------------------------------------------------

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// A command that this run cannot carry out (no window to copy from).
bool NotAvailable(const std::string& statement) {
  Run.ErrorCode = msgMacroCommandNotAvailable;
  SetMessageParam(1, FirstWordUpper(statement));
  return true;
}

std::function<bool()>& SolutionCopier() {
  static std::function<bool()> copier;
  return copier;
}
TStateRegistration solutionCopierEntry{StateHooks("SolutionCopier", "macro/MacroCommands.h", slMacro, SolutionCopier())};
std::function<bool(int)>& PlotCopier() {
  static std::function<bool(int)> copier;
  return copier;
}
TStateRegistration plotCopierEntry{StateHooks("PlotCopier", "macro/MacroCommands.h", slMacro, PlotCopier())};

// Selects the tab named Name of a table window: a table of the parametric
// and lookup kinds, a run page of an integral table kept per run.
void SelectNamedTab(TTableForm& form, int32_t kind, const std::string& name) {
  int32_t index = -1;
  if (kind == tkIntegral) {
    const auto& tabs = Commands.SolveTable.IntegralRunTabs;
    for (size_t i = 0; i < tabs.size(); ++i)
      if (UpperCase1252(tabs[i]) == UpperCase1252(name)) index = static_cast<int32_t>(i);
  } else {
    index = form.FindTab(name);
  }
  if (index >= 0 && index != form.TabIndex) {
    form.TabIndex = index;
    form.TabControl1Change();
  }
}

// "R12" or "C3": the number after the letter, when all of the rest is one.
bool LetterNumber(const std::string& word, char letter, int32_t& n) {
  if (word.size() < 2 || (word[0] != letter && word[0] != letter + ('a' - 'A'))) return false;
  bool ok = false;
  n = ParseInteger(word.substr(1), ok);
  return ok;
}

// The cells of a table window to the clipboard (with the names and units
// lines): the whole current table, or the rows and columns the words give.
void CopyTableCells(int32_t kind, std::string rest) {
  TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
  if (!form) return;
  int32_t firstRow = 1, lastRow = Tables.TableRows[static_cast<size_t>(kind)];
  int32_t firstCol = 1, lastCol = Tables.TableCols[static_cast<size_t>(kind)];
  bool rowGiven = false, colGiven = false;
  for (char& c : rest)
    if (c == ':') c = ' ';
  for (std::string w = NextWord(rest); !w.empty(); w = NextWord(rest)) {
    int32_t n = 0;
    if (LetterNumber(TrimText(w), 'R', n)) {
      (rowGiven ? lastRow : firstRow) = n;
      rowGiven = true;
    } else if (LetterNumber(TrimText(w), 'C', n)) {
      (colGiven ? lastCol : firstCol) = n;
      colGiven = true;
    }
  }
  form->Selection.Left = std::max(firstCol, 1);
  form->Selection.Right = std::min(lastCol, Tables.TableCols[static_cast<size_t>(kind)]);
  form->Selection.Top = std::max(firstRow, 1);
  form->Selection.Bottom = std::min(lastRow, Tables.TableRows[static_cast<size_t>(kind)]);
  form->CopyTtoClip(true, false);
}

}  // namespace

int32_t EquationTextPosition(const std::string& word) {
  const std::string w = UpperCase1252(TrimText(word));
  bool ok = false;
  if (w.empty()) return 0;
  if (w[0] != 'L') {
    const int32_t n = ParseInteger(w, ok);
    return ok ? n - 1 : 0;
  }
  const size_t c = w.find('C');
  const int32_t line = ParseInteger(w.substr(1, c == std::string::npos ? std::string::npos : c - 1), ok);
  if (!ok) return 0;
  int32_t column = 1;
  if (c != std::string::npos) {
    column = ParseInteger(w.substr(c + 1), ok);
    if (!ok) column = 1;
  }
  TEquationEditor& e = EquationEditor();
  const int32_t l = std::clamp(line - 1, 0, std::max(e.LineCount() - 1, 0));
  return e.LineStart(l) + column - 1;
}

void SelectEquationRange(const std::string& range) {
  TEquationEditor& e = EquationEditor();
  const int32_t size = static_cast<int32_t>(e.Text().size());
  const size_t colon = range.find(':');
  const int32_t start = std::clamp(EquationTextPosition(range.substr(0, colon)), 0, size);
  int32_t length = size - start;
  if (colon != std::string::npos) {
    const int32_t n = EquationTextPosition(range.substr(colon + 1)) - start + 1;
    if (n >= 0 && start + n <= size) length = n;
  }
  e.SetSelection(start, length);
}

std::pair<std::function<bool()>, std::function<bool(int plot)>> SetMacroClipboardCopiers(
    std::function<bool()> solution, std::function<bool(int plot)> plot) {
  return {std::exchange(SolutionCopier(), std::move(solution)), std::exchange(PlotCopier(), std::move(plot))};
}

bool MacroCopy(const std::string& statement) {
  const std::string U = UpperCase1252(TrimLeftText(statement));
  if (U.rfind("COPY ", 0) != 0) return false;
  std::string rest = TrimLeftText(statement).substr(5);
  const std::string what = UpperCase1252(NextWord(rest));
  if (what == "PARAMETRICTABLE" || what == "LOOKUPTABLE" || what == "INTEGRALTABLE") {
    const int32_t kind = what == "PARAMETRICTABLE" ? tkParametric : what == "LOOKUPTABLE" ? tkLookup : tkIntegral;
    TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
    if (!form) return true;
    std::string tab = NextWord(rest);
    RemoveQuotes(tab);
    SelectNamedTab(*form, kind, tab);
    CopyTableCells(kind, rest);
  } else if (what == "ARRAYSTABLE") {
    CopyTableCells(tkArrays, rest);
  } else if (what.rfind("EQUATION", 0) == 0) {
    // The rest of the statement without its blanks: "L1 C1 : L5 C10".
    std::string range = rest;
    std::erase_if(range, [](char c) { return c == ' ' || c == '\t'; });
    TEquationEditor& e = EquationEditor();
    if (range.empty())
      e.SetSelection(0, static_cast<int>(e.Text().size()));
    else
      SelectEquationRange(range);
    UI().SetClipboardText(e.Text().substr(static_cast<size_t>(e.SelStart()), static_cast<size_t>(e.SelLength())));
  } else if (what.rfind("SOLUTION", 0) == 0) {
    // The Solution window copies itself; a run without windows cannot.
    if (!SolutionCopier() || !SolutionCopier()()) return NotAvailable(statement);
  } else if (what.rfind("PLOT", 0) == 0) {
    bool ok = false;
    const int32_t n = ParseInteger(NextWord(rest), ok);
    if (!ok || n < 1 || n > Plots.Count()) return true;
    if (!PlotCopier()) return NotAvailable(statement);
    PlotCopier()(n);
  }
  return true;
}

bool MacroPaste(const std::string& upper) {
  std::string rest = TrimLeftText(upper);
  if (NextWord(rest) != "PASTE") return false;
  int32_t kind = 0, row = 1, col = 1;
  for (std::string w = NextWord(rest); !w.empty(); w = NextWord(rest)) {
    RemoveQuotes(w);
    if (w == "PARAMETRIC" && Tables.TableForms[tkParametric]) {
      kind = tkParametric;
    } else if (w == "LOOKUP" && Tables.TableForms[tkLookup]) {
      kind = tkLookup;
    } else if (kind != 0 && Tables.TableForms[static_cast<size_t>(kind)]->FindTab(w) >= 0) {
      SelectNamedTab(*Tables.TableForms[static_cast<size_t>(kind)], kind, w);
    } else if (w.size() > 1 && w[0] == 'R' && IsDigitChar(w[1])) {
      LetterNumber(w, 'R', row);
    } else if (w.size() > 1 && w[0] == 'C' && IsDigitChar(w[1])) {
      LetterNumber(w, 'C', col);
    }
  }
  if (kind == 0) return true;
  TTableForm& form = *Tables.TableForms[static_cast<size_t>(kind)];
  form.Row = row;
  form.Col = col;
  form.Selection = {col, row, col, row};
  form.Paste();
  return true;
}

}  // namespace kov
