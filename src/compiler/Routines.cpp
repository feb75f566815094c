/*
 * Compiles the Functions and Procedures written in the text, and the calls to them. A header
 * creates or rebuilds a record in Workspace.RoutineTable and makes its index
 * Workspace.CurrentRoutine; names in the body then become locals of that record until END closes
 * it, builds the local index and links the jumps. A Procedure is compiled as a Function whose
 * outputs follow its inputs, and a call to it becomes one equation per output. Failures travel
 * through Run.ErrorCode, with message parameters set beforehand, so it has to be tested after a
 * step that can fail. InstallRoutineSupport hooks the call and local translators into the
 * statement translator.
 */
#include "compiler/Routines.h"
#include "compiler/Common.h"
#include "compiler/ComplexForms.h"
#include "compiler/LeadingWords.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <new>
#include <unordered_map>

#include "compiler/Arrays.h"
#include "compiler/Compile.h"
#include "compiler/CompileError.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Statements.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/QuotedParam.h"
#include "core/BuiltinFunctions.h"
#include "core/CoreHooks.h"
#include "core/FluidTable.h"
#include "core/FunctionTable.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/UserInterface.h"
#include "core/Problems.h"
#include "core/TextUtil.h"
#include "solver/Traceback.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/OutsideCalls.h"
#include "solver/RoutineCalls.h"
#include "core/StateRegistry.h"
#include "core/NotedFileNames.h"

namespace kov {

// Expands the first ".." and calls itself for what remains, so the last subscript runs fastest:
// X[1..2,1..2] gives X[1,1], X[1,2], X[2,1], X[2,2]. An argument without a range is appended as it
// stands. After an error, out may already hold some of the elements.
void ExpandRange(const std::string& arg, std::vector<std::string>& out) {
  const size_t dots = arg.find("..");
  // A range never has more elements than the variable table holds: a larger
  // one (a slip, or stray characters read as a subscript) is reported instead
  // of filling the memory.
  auto tooMany = [&](int64_t more) {
    // out is shared by the recursive calls, so the limit covers the whole expansion and not just
    // one dimension.
    if (static_cast<int64_t>(out.size()) + more <= MaxVariablesLimit) return false;
    SetMessageParam(1, std::to_string(MaxVariablesLimit));
    Run.ErrorCode = msgTooManyVariables;
    return true;
  };
  if (dots == std::string::npos) {
    if (tooMany(1)) return;
    out.push_back(arg);
    return;
  }
  // The lower bound begins after the nearest "[" or list separator before the dots. In X[2,1..3]
  // that is the comma, so the fixed first subscript stays in the prefix.
  size_t start = arg.rfind('[', dots);
  const size_t sep = arg.rfind(Settings.ListSeparator, dots);
  if (sep != std::string::npos && (start == std::string::npos || sep > start)) start = sep;
  size_t end = dots + 2;
  while (end < arg.size() && arg[end] != ']' && arg[end] != Settings.ListSeparator) ++end;
  // Without an opening character before the dots, or a closing one after them, the text is no
  // subscript range and is rejected before a bound is evaluated.
  if (start == std::string::npos || end >= arg.size()) {
    Run.PendingHelpContext = 4;
    Run.ErrorCode = msgBadSubscript;
    return;
  }
  const int low = EvaluateSubscript(arg, static_cast<int>(start + 1), static_cast<int>(dots));
  if (Run.ErrorCode > 0) return;
  const int high = EvaluateSubscript(arg, static_cast<int>(dots + 2), static_cast<int>(end));
  if (Run.ErrorCode > 0) return;
  // The difference is taken in 64 bits because two int bounds far apart would overflow. A range
  // whose high bound is below its low one passes this test and adds nothing.
  if (tooMany(static_cast<int64_t>(high) - low + 1)) return;
  // Only the range itself is replaced by k; the text from end on is kept, so a further ".." in it
  // is expanded by the recursive call. The loop stops at the first error.
  for (int64_t k = low; k <= high && Run.ErrorCode <= 0; ++k)
    ExpandRange(arg.substr(0, start + 1) + std::to_string(k) + arg.substr(end), out);
}

namespace {

// Text without blanks outside single quotes.
std::string WithoutBlanks(const std::string& s) {
  std::string r;
  bool quoted = false;
  for (char c : s) {
    if (c == '\'') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t')) continue;
    r += c;
  }
  return r;
}

// Expects upper-case text. The character after the word is tested too, so that FUNCTIONAL does not
// count as FUNCTION.
bool StartsWithWord(const std::string& up, const char* word) {
  const size_t n = std::char_traits<char>::length(word);
  if (up.compare(0, n, word) != 0) return false;
  return up.size() == n || up[n] == ' ' || up[n] == '(' || up[n] == '\t' || up[n] == '{';
}

// Index of the first ":" at parenthesis depth Depth outside brackets and quotes.
size_t FindColon(const std::string& s, int wantedDepth) {
  // The depth wanted depends on what the caller passes: a Procedure header still has its outer
  // parenthesis, so its colon lies at depth 1, while a call is searched with the parentheses
  // already cut off, at depth 0.
  int depth = 0, bracket = 0;
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == '[') ++bracket;
    else if (c == ']') --bracket;
    else if (c == ':' && depth == wantedDepth && bracket == 0) return i;
  }
  return std::string::npos;
}

// Splits a list at the list separators at depth 0 outside brackets and quotes.
std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> parts;
  // Blank text is a list of no parts, not of one empty part, so the input side of P(: x) counts
  // zero inputs. Between separators an empty part is kept: "a,,b" gives three.
  if (TrimBlanks(s).empty()) return parts;
  int depth = 0, bracket = 0;
  bool quoted = false;
  std::string cur;
  for (char c : s) {
    if (c == '\'') quoted = !quoted;
    if (!quoted) {
      if (c == '(') ++depth;
      else if (c == ')') --depth;
      else if (c == '[') ++bracket;
      else if (c == ']') --bracket;
      else if (c == Settings.ListSeparator && depth == 0 && bracket == 0) {
        parts.push_back(TrimBlanks(cur));
        cur.clear();
        continue;
      }
    }
    cur += c;
  }
  parts.push_back(TrimBlanks(cur));
  return parts;
}

// The number of values of one call argument (a range counts its elements).
int32_t CountValues(const std::string& arg) {
  if (arg.find("..") == std::string::npos) return 1;
  // Counting must not raise an error of its own: if the range cannot be expanded, the former error
  // code comes back and the argument counts as one value.
  const int32_t saved = Run.ErrorCode;
  std::vector<std::string> elements;
  ExpandRange(arg, elements);
  if (Run.ErrorCode > 0) {
    Run.ErrorCode = saved;
    return 1;
  }
  return static_cast<int32_t>(elements.size());
}

// The keyword as typed at the start of a statement takes the letter case of
// the keyword preference.
void RespellKeyword(const std::string& statement, const char* keyword, int32_t startPos,
                    int32_t endPos) {
  const size_t n = std::char_traits<char>::length(keyword);
  size_t a = 0;
  while (a < statement.size() && statement[a] == ' ') ++a;
  if (startPos < 0 || statement.size() < a + n) return;
  AdjustNameCase(statement.substr(a, n), keyword, startPos + 4, 4, endPos);
}

// Makes e the statement an error is shown at. Checks that run at the END need this, since
// otherwise the message would point at the END and not at the statement at fault.
void SelectRecord(const TEquationRec* e) {
  Compilation.StatementStartPos = e->StartPos;
  Compilation.StatementEndPos = e->EndPos - 1;
  Compilation.StatementLineNumber = e->LineNumber;
}

// HeaderEnd was stored from the statement's end position unchanged, so unlike EndPos in
// SelectRecord it is not reduced by one.
void SelectHeader(const TRoutineRec* r) {
  Compilation.StatementStartPos = r->HeaderStart;
  Compilation.StatementEndPos = r->HeaderEnd;
  Compilation.StatementLineNumber = r->LineNumber;
}

// FirstStatement is reset together with the list so that it cannot be left pointing to a record
// that is gone.
void ClearRoutineBody(TRoutineRec* r) {
  r->Statements.clear();
  r->FirstStatement = nullptr;
}

// Number is the local's index in Locals, with 0 for the routine's own name. The name is cut to
// MaxNameLength before its key is made; the lookups cut it the same way, so a long name still
// finds its local. Both "a$" and an element such as "a$[3]" count as strings.
TLocalVarRec NewLocal(const std::string& name, int32_t routine, int32_t number) {
  TLocalVarRec l;
  l.Name = name.substr(0, MaxNameLength);
  l.Key = NameKey(l.Name);
  l.Number = number;
  l.Routine = routine;
  l.IsString = (!l.Key.empty() && l.Key.back() == '$') || l.Key.find("$[") != std::string::npos;
  if (l.IsString) l.Format = TDisplayFormat{4, 0};
  // The units the user gave this local before (in an earlier compile, or
  // read with the document) come back with the display format chosen for it.
  if (const TRoutineRec* r = Routine(routine)) {
    for (const TLocalUnitsRec& u : Compilation.LocalVariableUnits)
      if (NameKey(u.RoutineName) == r->Key && NameKey(u.LocalName) == l.Key) {
        l.Units = u.Units;
        l.Format = u.Format;
        l.DisplayWord = u.DisplayWord;
      }
  }
  return l;
}

}  // namespace

// ---- Names --------------------------------------------------------------------------

void CheckRoutineName(const std::string& name, bool includeRoutines) {
  // Reports the first clash found, through the name and what already bears it. A routine header
  // passes includeRoutines as false, because a second definition replaces the first instead of
  // clashing with it.
  const std::string key = NameKey(name);
  auto taken = [&](const std::string& what) {
    SetMessageParam(1, name);
    SetMessageParam(2, what);
    Run.ErrorCode = msgNameInUse;
  };
  // Built-in functions marked ncRoutineNameAllowed do not reserve their name; a routine may take
  // it.
  if (const TFunctionRec* f = LookupFunction(key); f && f->Code != ncRoutineNameAllowed) {
    taken("built-in mathematical function");
    return;
  }
  if (includeRoutines) {
    for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
      TRoutineRec* r = Routine(i);
      if (!r || r->Key != key) continue;
      // A routine that is neither from a library nor has a place in the text gives way: entry 3
      // named Foo is renamed X3Foo. Its key must change with the name, or lookups would still find
      // it under the old one.
      if (!r->LibraryRoutine && r->DefinitionPos < 0) {
        r->Name = "X" + std::to_string(i) + r->Name;
        r->Key = NameKey(r->Name);
        continue;
      }
      taken(r->IsProcedure() ? "Procedure" : "Function");
      return;
    }
  }
  if (LookupPropertyFunction(key)) {
    taken("property function");
    return;
  }
  if (FindExternalFunction(key)) {
    taken("external function");
    return;
  }
  if (FindExternalProcedure(key)) {
    taken("external procedure");
    return;
  }
  // A Module or Subprogram that a library brought in is not replaced by one
  // of the document's; a library being loaded may redefine its own.
  if (!Workspace.LoadingLibrary) {
    const auto& problems = Workspace.ProblemList;
    for (size_t i = 1; i < problems.size(); ++i) {
      const TProblemRec* p = problems[i];
      if (!p || p->Model.Library == 0 || p->Model.UpperName != key) continue;
      taken(p->Model.IsSubprogram ? "external Subprogram" : "external Module");
      return;
    }
  }
}

namespace {

// A library text being loaded replaces R, which another library defined:
// the user is told which routine and which files, and may decline the
// notices for the rest of the load.
void NoticeReplacedLibraryRoutine(const TRoutineRec& r) {
  if (!Workspace.AskBeforeReplacingLibraryRoutines || r.LibraryFile.empty() || r.MadeByLibraryLoad)
    return;
  SetMessageParam(1, (r.IsProcedure() ? "Procedure " : "Function ") + r.Name);
  // The library files are paths of the file system, shown as it has them
  // (the name of the one being loaded is already the program's text).
  SetLiteralMessageParam(3, Workspace.LibraryLoadChain.empty() ? Workspace.LibraryFileBeingLoaded
                                                               : NotedFileName(Workspace.LibraryLoadChain.back()));
  // The answer governs only later notices. The routine is replaced either way, since the caller
  // goes on with the same record.
  if (DisplayFileMessage(FileMessageText(msgRoutineReplacedByLibrary, 2, r.LibraryFile), 6, false) != mrYes)
    Workspace.AskBeforeReplacingLibraryRoutines = false;
}

}  // namespace

// Returns the index of the record for the name, or 0 with an error set. A record that exists is
// handed back with its old contents, which the caller must rebuild; a fresh one is empty. isNew
// becomes false only for a routine of the text whose header is unchanged.
int32_t FindOrAddRoutine(const std::string& name, const std::string& header, bool& isNew) {
  isNew = true;
  const int32_t found = FindRoutine(name);
  if (found > 0) {
    TRoutineRec* r = Routine(found);
    if (r->HeaderText == header && !r->LibraryRoutine) isNew = false;
    else if (Workspace.LoadingLibrary) NoticeReplacedLibraryRoutine(*r);
    return found;
  }
  if (Workspace.RoutineCount >= MaxRoutines) {
    SetMessageParam(1, std::to_string(MaxRoutines));
    Run.ErrorCode = msgTooManyRoutines;
    return 0;
  }
  std::unique_ptr<TRoutineRec> r;
  try {
    r = std::make_unique<TRoutineRec>();
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgOutOfMemory;
    return 0;
  }
  // The count is raised first because indices start at 1; 0 stands for "no routine" here and in
  // CurrentRoutine.
  Workspace.RoutineCount += 1;
  Workspace.RoutineTable[static_cast<size_t>(Workspace.RoutineCount)] = std::move(r);
  return Workspace.RoutineCount;
}

// ---- Arguments ----------------------------------------------------------------------

bool NextArgument(std::vector<std::string>& expansion, std::string& arg, int32_t& word,
                  std::string& rest, std::string* written) {
  // The elements still to come of a range are kept last-first, so that
  // taking one is not a copy of all the others.
  if (!expansion.empty()) {
    // A later element of a range comes with word -1, which lets the callers count a range as one
    // written argument although it fills several places. written is not touched for it.
    arg = std::move(expansion.back());
    expansion.pop_back();
    word = -1;
    return true;
  }
  // Nothing but blanks left ends the list, so a trailing separator adds no empty argument, whereas
  // a leading one does.
  if (TrimBlanks(rest).empty()) return false;
  int depth = 0, bracket = 0;
  bool quoted = false;
  size_t i = 0;
  for (; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    else if (c == '[') ++bracket;
    else if (c == ']') --bracket;
    else if (c == ')') {
      // A closing parenthesis that is the last character ends the list and is dropped: "x, y)"
      // gives x and y. The colon further down ends an argument as a separator does, so inputs and
      // outputs can be read as one list.
      if (i + 1 == rest.size()) break;
      --depth;
    } else if ((c == Settings.ListSeparator && depth == 0 && bracket == 0) ||
               (c == ':' && bracket == 0)) {
      break;
    }
  }
  arg = TrimBlanks(rest.substr(0, i));
  rest = i < rest.size() ? rest.substr(i + 1) : std::string();
  word = 0;
  if (written) *written = arg;
  if (static_cast<int>(arg.size()) > MaxNameLength) {
    // The length limit is for names. Text with an operator or an opening parenthesis is an
    // expression and may be longer.
    if (arg.find_first_of("*/+-(^") == std::string::npos) {
      RejectLongName(arg);
      return true;
    }
  }
  if (arg.find("..") != std::string::npos) {
    std::vector<std::string> elements;
    ExpandRange(arg, elements);
    // True is returned even after an error, so callers must look at Run.ErrorCode before using
    // arg. A range without elements leaves arg as it was written.
    if (Run.ErrorCode > 0 || elements.empty()) return true;
    // The range as written is kept as a string constant and its number goes with the first
    // element, with the brackets replaced: x[1..3] is stored as "x_1..3" followed by the character
    // 0x0B.
    std::string written = arg;
    std::replace(written.begin(), written.end(), '[', '_');
    std::replace(written.begin(), written.end(), ']', '\x0B');
    word = AddStringConstant(written);
    arg = elements.front();
    // The first element is returned at once, so it is left out here. For x[1..3] the list becomes
    // x[3], x[2], and taking from the back yields x[2] and then x[3].
    expansion.assign(elements.rbegin(), elements.rend() - 1);
  }
  return true;
}

// ---- Headers ---------------------------------------------------------------------------

namespace {

// A header argument v[1..n] whose size is another argument (known only when
// the routine runs) gets 100 elements, as a Procedure's outputs are counted;
// a call may pass fewer. Only one-dimensional arrays may be sized this way:
// message 187 for v[1..n, 1..m].
void SizeArrayArgumentsByVariables(std::string& args) {
  const std::vector<std::string> list = SplitList(args);
  bool changed = false;
  std::string out;
  for (size_t k = 0; k < list.size(); ++k) {
    std::string a = list[k];
    const size_t open = a.find('[');
    const size_t close = a.rfind(']');
    if (open != std::string::npos && close != std::string::npos && close > open &&
        a.find("..", open) < close) {
      const std::string inside = a.substr(open + 1, close - open - 1);
      const size_t dots = inside.find("..");
      const std::string high = TrimBlanks(inside.substr(dots + 2));
      auto named = [](const std::string& b) {  // a variable, not a number or a # constant
        return !b.empty() && IsNameLetter(b[0]) && b.back() != '#';
      };
      const bool variable = named(high);
      // With several dimensions, high runs on into the next one: for v[1..3,1..m] it is "3,1..m",
      // which does not look like a variable. A separator alone therefore also leads to the test of
      // the single dimensions.
      if (variable || inside.find(Settings.ListSeparator) != std::string::npos) {
        bool anyVariable = false;
        for (const std::string& part : SplitList(inside)) {
          const size_t d = part.find("..");
          const std::string h = TrimBlanks(d == std::string::npos ? part : part.substr(d + 2));
          const std::string l = TrimBlanks(d == std::string::npos ? std::string() : part.substr(0, d));
          anyVariable = anyVariable || named(h) || named(l);
        }
        // Constant bounds in several dimensions are left alone; a variable in one of them is
        // refused.
        if (anyVariable && inside.find(Settings.ListSeparator) != std::string::npos) {
          Run.ErrorCode = msgRangeNeedsOneDimension;
          return;
        }
        if (variable) {
          // Only the upper bound is replaced: v[1..n] becomes v[1..100], and the lower bound stays
          // as written.
          a = a.substr(0, open + 1) + inside.substr(0, dots + 2) + "100" + a.substr(close);
          changed = true;
        }
      }
    }
    out += (k == 0 ? std::string() : std::string(1, Settings.ListSeparator)) + a;
  }
  if (changed) args = out;
}

}  // namespace

// Expects text that begins with the eight letters of FUNCTION; CompileProcedureStatement supplies
// such a text for a Procedure. An error before CurrentRoutine is set leaves no routine open. A
// later one leaves it open, except for a repeated argument name, where the record is removed.
void CompileFunctionHeader(std::string& text, bool& handled, int32_t startPos, int32_t endPos) {
  handled = true;
  if (Workspace.CurrentRoutine > 0 || Compilation.ModuleBeingDefined) {
    Run.ErrorCode = msgNestedRoutine;
    return;
  }
  // A library included by $INCLUDE may follow equations: its routines are
  // no part of the text's order.
  if (Workspace.MainProblem && Workspace.MainProblem->Model.EquationList &&
      !Workspace.LoadingLibrary) {
    Run.ErrorCode = msgRoutineAfterMain;
    return;
  }
  ResetProceduralState();
  const std::string header = text;
  std::string rest = WithoutBlanks(text.substr(8));
  const size_t open = rest.find('(');
  // The order of the tests matters: the last character is looked at only once a "(" was found, so
  // rest cannot be empty there. A parenthesis at position 0 means that the name is missing.
  if (open == std::string::npos || open == 0 || rest.back() != ')') {
    Run.ErrorCode = msgRoutineHeaderSyntax;
    return;
  }
  const std::string name = rest.substr(0, open);
  CheckVariableName(name);
  if (Run.ErrorCode > 0) {
    // A name too long says so, as a Module's name does.
    if (Run.ErrorCode != msgNameTooLong) Run.ErrorCode = msgRoutineHeaderSyntax;
    else RejectLongName(name);
    return;
  }
  CheckRoutineName(name, false);
  if (Run.ErrorCode > 0) {
    SetMessageParam(2, "KOV function");
    return;
  }
  bool isNew = true;
  const int32_t index = FindOrAddRoutine(name, header, isNew);
  if (index <= 0) return;
  TRoutineRec* r = Routine(index);
  // The record is rebuilt from the header: a second definition of the same
  // name replaces the first.
  ClearRoutineBody(r);
  // Must come before the locals are cleared and before the name changes, since the units are filed
  // under the record's present key. NewLocal takes them back when a local of the same name is made
  // again.
  SaveLocalVariableUnits(*r);
  r->Locals.clear();
  // The cached name index belongs to the locals just cleared. Setting its routine to 0 makes
  // FindOrAddLocalVariable build it anew, although the routine number may be the same.
  Compilation.LocalIndexRoutine = 0;
  r->Name = name.substr(0, MaxNameLength);
  r->Key = NameKey(r->Name);
  r->HeaderText = header;
  r->InputCount = r->OutputCount = r->InputsAsWritten = r->OutputsAsWritten = 0;
  r->ArgumentTexts.clear();
  r->ResultAssigned = 0;
  r->HeaderStart = startPos;
  r->HeaderEnd = endPos;
  r->LineNumber = Compilation.StatementLineNumber;
  r->DefinitionPos = startPos;
  r->EndPos = 0;
  r->LibraryRoutine = Workspace.LoadingLibrary ? 1 : 0;
  r->Private = 0;
  r->MadeByLibraryLoad = r->LibraryRoutine;
  if (!r->LibraryRoutine) r->LibraryFile.clear(), r->LibraryHelpFile.clear();
  r->ColonPos = 0;
  r->LocalHash.clear();
  r->LocalHashSize = r->LocalSlotCount = 0;
  // Stays 0 until the arguments have been accepted. The call translators ignore a routine that is
  // not Defined, so a failed header cannot be called.
  r->Defined = 0;
  r->Closed = 0;
  r->UsesTableRun = 0;
  r->CallTemplate = TCallRecord();
  r->CallTemplate.Name = r->Name;
  r->CallTemplate.Kind = -1;
  r->RequiredOutputs = 0;
  r->CallCounter = 0;
  r->Depth = 0;
  r->TotalTime = 0;
  r->MemoOff = 0;
  r->CallsLinkedRoutine = 0;
  for (auto& slot : r->MemoSlots) slot.clear();
  r->CurrentSlot = 1;
  r->MemoRun = 0;
  r->MemoHit = 0;
  Workspace.CurrentRoutine = index;
  // A second pass compiles the header again: the routine keeps the one
  // place the first pass gave it among the routines and units of the text.
  const std::string orderEntry = "FuncProc " + std::to_string(index);
  if (Compilation.CompilePass <= 1 ||
      std::find(Compilation.RoutineOrder.begin(), Compilation.RoutineOrder.end(), orderEntry) ==
          Compilation.RoutineOrder.end())
    Compilation.RoutineOrder.push_back(orderEntry);
  // Local 0 carries the routine's own name and is where a Function's result goes, so the arguments
  // start at 1.
  r->Locals.push_back(NewLocal(r->Name, index, 0));

  // The arguments: every one becomes the next local.
  std::string args = rest.substr(open + 1, rest.size() - open - 2);
  // Has to run before NextArgument, which expands ranges at once and needs numeric bounds for
  // that.
  SizeArrayArgumentsByVariables(args);
  if (Run.ErrorCode > 0) return;
  std::vector<std::string> expansion;
  std::string arg, asWritten;
  int32_t word = 0;
  while (Run.ErrorCode <= 0 && NextArgument(expansion, arg, word, args, &asWritten)) {
    if (Run.ErrorCode > 0) break;
    // The word is recorded before the argument is checked, so the template also has an entry for
    // an empty argument and a -1 for each further element of a range.
    AddCallArgument(&r->CallTemplate, word);
    if (word != -1) r->ArgumentTexts.push_back(asWritten);
    // An empty argument, like the one before the colon in P(: x), makes no local and does not add
    // to InputCount.
    if (arg.empty()) continue;
    CheckVariableName(arg);
    // A single subscript that has no value yet is acceptable in a header. With a list separator in
    // the name the code is kept and turned into the one-dimension message below.
    if (Run.ErrorCode == msgSubscriptNotSet &&
        arg.find(Settings.ListSeparator) == std::string::npos)
      Run.ErrorCode = 0;
    if (Run.ErrorCode == msgSubscriptNotSet) {
      Run.ErrorCode = msgRangeNeedsOneDimension;
      break;
    }
    if (Run.ErrorCode > 0) {
      SetMessageParam(1, arg);
      Run.ErrorCode = msgRoutineArgumentListSyntax;
      break;
    }
    r->Locals.push_back(NewLocal(arg, index, static_cast<int32_t>(r->Locals.size())));
    // For a Procedure this also counts the outputs; CompileProcedureStatement takes them off again
    // afterwards.
    r->InputCount += 1;
  }
  if (Run.ErrorCode > 0) return;
  // No argument name twice (the first name that comes again is reported).
  // Counted by name: a range argument can give thousands of locals.
  std::unordered_map<std::string, int> seen;
  // Counting first and then walking the locals in order reports the first name concerned in the
  // header's own order. Local 0 takes no part, so the routine's name is not compared with its
  // arguments.
  for (size_t a = 1; a < r->Locals.size(); ++a) ++seen[r->Locals[a].Key];
  for (size_t a = 1; a < r->Locals.size(); ++a)
    if (seen[r->Locals[a].Key] > 1) {
      SetMessageParam(1, r->Locals[a].Name);
      SetMessageParam(2, r->Name);
      Run.ErrorCode = msgRepeatedParameter;
      // The message parameters are set before this because r no longer exists afterwards. The
      // count goes down only if the record was the last one; otherwise the slot stays empty, so
      // that the other routines keep their indices.
      DisposeRoutine(index);
      if (index == Workspace.RoutineCount) Workspace.RoutineCount = index - 1;
      Workspace.CurrentRoutine = 0;
      return;
    }
  int32_t written = 0;
  for (int32_t w : r->CallTemplate.Words)
    if (w != -1) ++written;
  // Ranges count once here and by element in InputCount: for f(a, v[1..3]) the words are those of
  // a and v followed by two -1, which gives InputsAsWritten 2 and InputCount 4.
  r->InputsAsWritten = written;
  r->Defined = 1;
  // The body's first record starts a chain of its own.
  Workspace.CurrentEquation = nullptr;
}

// Turns the header into that of a Function by replacing the colon with a list separator, lets
// CompileFunctionHeader do the work, and then divides the counts into inputs and outputs. handled
// stays false for a statement that is no PROCEDURE header; once it is true, failure shows in
// Run.ErrorCode.
void CompileProcedureStatement(std::string& text, bool& handled, int32_t startPos, int32_t endPos) {
  handled = false;
  if (!LeadsWithWord(text, "PROCEDURE")) return;
  const std::string t = TrimBlanks(text);
  const std::string up = UpperAscii(t);
  if (!StartsWithWord(up, "PROCEDURE")) return;
  handled = true;
  RespellKeyword(t, "PROCEDURE", startPos, endPos);
  if (Workspace.CurrentRoutine > 0 || Compilation.ModuleBeingDefined) {
    Run.ErrorCode = msgNestedRoutine;
    return;
  }
  if (Workspace.MainProblem && Workspace.MainProblem->Model.EquationList &&
      !Workspace.LoadingLibrary) {
    Run.ErrorCode = msgRoutineAfterMain;
    return;
  }
  std::string rest = t.substr(9);
  const size_t colon = FindColon(rest, 1);
  if (colon == std::string::npos) {
    Run.ErrorCode = msgMissingProcedureColon;
    return;
  }
  const size_t close = rest.rfind(')');
  if (close == std::string::npos || close < colon) {
    Run.PendingHelpContext = 0;
    Run.ErrorCode = msgMissingDelimiter;
    return;
  }
  const std::vector<std::string> outs = SplitList(rest.substr(colon + 1, close - colon - 1));
  // The outputs are counted while the colon still separates them; after the replacement below
  // nothing in the list would tell them from inputs.
  int32_t counted = 0;
  for (const std::string& o : outs) {
    if (o.find("..") != std::string::npos) {
      const int32_t saved = Run.ErrorCode;
      std::vector<std::string> el;
      ExpandRange(o, el);
      if (Run.ErrorCode > 0) {
        Run.ErrorCode = saved > 0 ? saved : msgCallArgumentMismatch;
        return;
      }
      // A range counts with its elements, to match the way InputCount is built up.
      counted += static_cast<int32_t>(el.size());
    } else {
      counted += 1;
    }
  }
  rest[colon] = Settings.ListSeparator;
  std::string header = "FUNCTION" + rest;
  // The header text kept is the statement as written.
  CompileFunctionHeader(header, handled, startPos, endPos);
  if (Run.ErrorCode > 0) return;
  TRoutineRec* r = Routine(Workspace.CurrentRoutine);
  if (!r) return;
  // CompileFunctionHeader stored the rewritten FUNCTION text; the statement as the user wrote it
  // takes its place.
  r->HeaderText = text;
  r->OutputCount = counted;
  r->RequiredOutputs = 0;
  r->OutputsAsWritten = static_cast<int32_t>(outs.size());
  // For P(a, v[1..3] : x, y) the header pass counted 4 written arguments and 6 values. Taking off
  // the 2 outputs leaves InputsAsWritten 2 and InputCount 4.
  r->InputsAsWritten -= r->OutputsAsWritten;
  r->InputCount -= r->OutputCount;
  // One-based place of the colon in the text that follows the word PROCEDURE.
  r->ColonPos = static_cast<int32_t>(colon) + 1;
}

namespace {

// The END of the routine being compiled.
void CloseRoutine(const std::string& labelPrefix, int32_t endPos) {
  // First translates the closing label, then indexes the locals and ends the routine's state, and
  // only then makes the checks. A failed check therefore does not leave the routine or its IF
  // blocks open for the statements that follow.
  TRoutineRec* r = Routine(Workspace.CurrentRoutine);
  const int32_t index = Workspace.CurrentRoutine;
  if (!r) {
    Workspace.CurrentRoutine = 0;
    return;
  }
  // The END becomes a labelled statement. "20: END" gives "20:", so that a GOTO 20 has a target;
  // without a label of its own it gets 99999, for which generated labels must be allowed during
  // this one call.
  std::string closing = labelPrefix.empty() ? std::string("99999:") : labelPrefix + ":";
  const bool savedAllowed = Compilation.GeneratedLabelsAllowed;
  Compilation.GeneratedLabelsAllowed = true;
  TranslateStatement(closing, Compilation.StatementStartPos, Compilation.StatementEndPos,
                     Compilation.StatementLineNumber);
  Compilation.GeneratedLabelsAllowed = savedAllowed;
  if (Run.ErrorCode > 0) return;
  BuildLocalVarIndex(index);
  // The routines it calls are complete by now (each is defined before it).
  for (const auto& e : r->Statements)
    for (const TCallRecord* c = e ? e->FunctionCalls() : nullptr; c; c = c->Next) {
      std::vector<int32_t> linked;
      // A positive Kind is the index of a called routine. The mark passes on to this routine that
      // something it calls is linked to Common variables.
      if (c->Kind > 0 && c->Kind != index && RoutineCommonLinks(c->Kind, linked)) r->CallsLinkedRoutine = 1;
    }
  r->EndPos = endPos;
  r->Closed = 1;
  Workspace.CurrentRoutine = 0;
  Workspace.CurrentEquation = nullptr;
  Compilation.PendingIfTargets = nullptr;
  // Remembered before the stack is cleared, because the missing ENDIF is reported only after the
  // check of the Function's result.
  const bool blocksOpen = !Compilation.IfBlockStack.empty();
  // The IF that opened the innermost unclosed block is the statement to show.
  TEquationRec* openIf = nullptr;
  if (blocksOpen) {
    // Jump labels of IF blocks are derived from the block number: block 3 gives 30007. The record
    // whose code is a GOTO to that label is taken as the IF to show.
    const int32_t jump = 30001 + 2 * Compilation.IfBlockStack.back().BlockNumber;
    for (const auto& e : r->Statements)
      if (e->Code.size() == 2 && e->Code[0] == cwGoto && e->Code[1] == jump) openIf = e.get();
  }
  Compilation.IfBlockStack.clear();
  if (Run.ErrorCode > 0) return;
  // A Procedure returns through its outputs and is exempt; a Function must have assigned its own
  // name somewhere in the body.
  if (!r->IsProcedure() && !r->ResultAssigned) {
    Run.PendingHelpContext = 147;
    Run.ErrorCode = msgFunctionResultUnset;
    return;
  }
  if (blocksOpen) {
    if (openIf) SelectRecord(openIf);
    Run.ErrorCode = msgMissingEndIf;
    return;
  }
  // Arguments named like a routine defined earlier.
  for (int32_t a = 1; a <= r->InputCount && a < static_cast<int32_t>(r->Locals.size()); ++a) {
    const int32_t other = FindRoutine(r->Locals[static_cast<size_t>(a)].Key);
    // Only a routine with a lower index clashes. One that stands later in the table is let
    // through, as it would not have been there on a first compile.
    if (other > 0 && other < index) {
      SetMessageParam(1, r->Locals[static_cast<size_t>(a)].Name);
      SelectHeader(r);
      Run.ErrorCode = msgParameterIsFunctionName;
      return;
    }
  }
  // Labels.
  for (const auto& e : r->Statements) {
    // A jump is a record of exactly two code words, cwGoto and the label. It is linked only if one
    // single statement of the routine bears that label.
    if (e->Code.size() != 2 || e->Code[0] != cwGoto) continue;
    const int32_t n = e->Code[1];
    TEquationRec* target = nullptr;
    int hits = 0;
    for (const auto& s : r->Statements)
      if (s->Label() == n) {
        ++hits;
        target = s.get();
      }
    if (hits == 1) {
      e->More().GotoNext = target;
      continue;
    }
    if (hits > 1) {
      SelectRecord(e.get());
      // Labels above 29999 are generated for IF blocks, so a duplicate among them is reported as
      // wrong nesting; the user never wrote that number and could not look for it.
      if (n > 29999) {
        Run.ErrorCode = msgIfElseNesting;
      } else {
        SetMessageParam(1, std::to_string(n));
        Run.ErrorCode = msgDuplicateLabel;
      }
      return;
    }
    // A jump to ReturnLabel may lack a target statement. An old link is cleared, and a record
    // without Extras is left without.
    if (n == ReturnLabel) {
      if (e->Extras) e->Extras->GotoNext = nullptr;
      continue;
    }
    SelectRecord(e.get());
    // Below 30000 the label was written by the user and is named in the message. From there on it
    // belongs to an IF block, and an absent target means that its ENDIF is missing.
    if (n < 30000) {
      SetMessageParam(1, std::to_string(n));
      Run.ErrorCode = msgLabelNotFound;
      return;
    }
    if (!r->LibraryRoutine) {
      Run.ErrorCode = msgMissingEndIf;
      return;
    }
  }
}

}  // namespace

// Takes FUNCTION headers and the END of a routine, with or without a label. The first test looks
// only at the start of the text, so ordinary statements leave before anything is copied or
// converted to upper case.
void CompileFunctionStatement(std::string& text, bool& handled, int32_t startPos, int32_t endPos) {
  handled = false;
  // Only a labelled statement, END or a FUNCTION header concerns this.
  const size_t lead = text.find_first_not_of(" \t");
  if (lead == std::string::npos) return;
  if (!(text[lead] >= '0' && text[lead] <= '9') && !LeadsWithWord(text, "END") &&
      !LeadsWithWord(text, "FUNCTION"))
    return;
  std::string t = TrimBlanks(text);
  // A label prefix of the END.
  std::string label;
  {
    const size_t colon = t.find(':');
    if (colon != std::string::npos && colon > 0) {
      bool digits = true;
      for (size_t k = 0; k < colon; ++k)
        if (!((t[k] >= '0' && t[k] <= '9') || t[k] == ' ')) digits = false;
      // The prefix must consist of digits and blanks. A colon followed by "=" is an assignment
      // sign and makes no label.
      if (digits && (colon + 1 >= t.size() || t[colon + 1] != '=')) {
        label = WithoutBlanks(t.substr(0, colon));
        t = TrimBlanks(t.substr(colon + 1));
      }
    }
  }
  const std::string up = UpperAscii(t);
  if (up == "END" || StartsWithWord(up, "END")) {
    // StartsWithWord also accepts "END(", which is not the end of a routine, so the characters
    // after END are tested more narrowly here.
    if (up != "END" && up.compare(0, 4, "END ") != 0 && up.compare(0, 4, "END{") != 0) return;
    if (Workspace.CurrentRoutine <= 0) {
      if (Compilation.ModuleBeingDefined) return;  // the Module takes its END
      handled = true;
      Run.ErrorCode = msgMisplacedEnd;
      return;
    }
    handled = true;
    // With a label, startPos is the place of the label and not of the word END, so the keyword is
    // left as typed.
    if (label.empty()) RespellKeyword(t, "END", startPos, endPos);
    // The routine's EndPos thus becomes the position where the END statement starts.
    CloseRoutine(label, startPos);
    (void)endPos;
    return;
  }
  // Any other labelled statement is left for the translators of the body.
  if (!label.empty()) return;
  if (!StartsWithWord(up, "FUNCTION")) return;
  RespellKeyword(t, "FUNCTION", startPos, endPos);
  CompileFunctionHeader(t, handled, startPos, endPos);
}

// For the end of the text: a routine still open lacks its END. The state is closed in any case,
// but the message appears only if no earlier error is waiting, and it is shown here rather than
// left to the caller.
void CheckRoutineClosed() {
  if (Workspace.CurrentRoutine <= 0) return;
  TRoutineRec* r = Routine(Workspace.CurrentRoutine);
  Workspace.CurrentRoutine = 0;
  Workspace.CurrentEquation = nullptr;
  if (Run.ErrorCode > 0 || !r) return;
  SelectHeader(r);
  SetMessageParam(1, (r->IsProcedure() ? "Procedure " : "Function ") + r->Name);
  Run.ErrorCode = msgMissingRoutineEnd;
  ShowCompileError();
}

// Prepares the routine records for a new pass without freeing them. Indices, locals and bodies
// stay until a header is compiled again.
void ResetRoutinesForPass() {
  Workspace.CurrentRoutine = 0;
  ResetProceduralState();
  // The $DOLAST pass compiles only its own lines: the routines of the text
  // stay declared.
  const bool redeclare = Compilation.CompilePass <= 1 && !Compilation.DoLastPass;
  if (redeclare) Compilation.RoutineOrder.clear();
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
    TRoutineRec* r = Routine(i);
    if (!r) continue;
    // Until its header turns up again, a routine of the text cannot be called, so one the user has
    // deleted does not live on through its old record. Library routines are not in the text and
    // stay defined.
    if (redeclare && !r->LibraryRoutine) r->Defined = 0;
    r->Used = 0;
    r->CallCounter = 0;
    r->PrintFiles.clear();  // a new run starts its PRINT files afresh
    r->PrintRefusals.clear();
    r->Depth = 0;
    for (auto& slot : r->MemoSlots) slot.clear();
    r->CurrentSlot = 1;
  }
}

// ---- Locals -------------------------------------------------------------------------------

int32_t FindOrAddLocalVariable(const std::string& name, int32_t posOffset) {
  (void)posOffset;
  // Returns the number of the local in the current routine, adding it if it is new. 0 is returned
  // on failure but is also the number of a Function's result, so the caller must test
  // Run.ErrorCode.
  TRoutineRec* r = Routine(Workspace.CurrentRoutine);
  if (!r) {
    Run.ErrorCode = msgStackError;
    return 0;
  }
  const std::string key = NameKey(name.substr(0, MaxNameLength));
  std::unordered_map<std::string, int32_t>& index = Compilation.LocalIndex;
  const size_t known = Compilation.LocalIndexCount;
  // The cached index is good only for the same routine, with at least as many locals as were
  // indexed and the last of them unchanged. If one of these fails, it is emptied and filled from
  // the beginning.
  if (Compilation.LocalIndexRoutine != Workspace.CurrentRoutine || known > r->Locals.size() ||
      (known > 0 && r->Locals[known - 1].Key != Compilation.LocalIndexLastKey)) {
    index.clear();
    Compilation.LocalIndexCount = 0;
    Compilation.LocalIndexRoutine = Workspace.CurrentRoutine;
  }
  try {
    // Only locals added since the last call are entered, which keeps a routine with thousands of
    // array elements from being indexed anew for each name.
    for (size_t i = Compilation.LocalIndexCount; i < r->Locals.size(); ++i)
      index.emplace(r->Locals[i].Key, static_cast<int32_t>(i));  // the first of a key wins
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgOutOfMemory;
    return 0;
  }
  Compilation.LocalIndexCount = r->Locals.size();
  if (!r->Locals.empty()) Compilation.LocalIndexLastKey = r->Locals.back().Key;
  const auto found = index.find(key);
  if (found != index.end() && static_cast<size_t>(found->second) < r->Locals.size() &&
      r->Locals[static_cast<size_t>(found->second)].Key == key) {
    const size_t i = static_cast<size_t>(found->second);
    // Local 0 of a Procedure is merely its name. It has no result to hold, so using the name as a
    // variable is an error.
    if (i == 0 && r->IsProcedure()) {
      Run.PendingHelpContext = 148;
      SetMessageParam(1, ("Procedure " + r->Name).substr(0, 40));
      SetMessageParam(2, r->Name);
      Run.ErrorCode = msgForbiddenVariableName;
      return 0;
    }
    return r->Locals[i].Number;
  }
  try {
    // The new local is not entered in the index here; the next call finds Locals longer than the
    // indexed count and adds it.
    r->Locals.push_back(
        NewLocal(name, Workspace.CurrentRoutine, static_cast<int32_t>(r->Locals.size())));
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgOutOfMemory;
    return 0;
  }
  return r->Locals.back().Number;
}

// Returns the number of the local, or -1 if the routine or the name does not exist. kind and value
// are set to 0 first, so they are defined in that case too.
int32_t FindLocalVar(const std::string& name, int32_t routine, int32_t& kind, Extended& value) {
  kind = 0;
  value = 0;
  const TRoutineRec* r = Routine(routine);
  if (!r) return -1;
  const std::string key = NameKey(name.substr(0, MaxNameLength));
  for (const TLocalVarRec& l : r->Locals) {
    if (l.Key != key) continue;
    kind = l.WorkWord;
    value = l.Value;
    // The number is still returned when this error is set, so the result alone does not show it;
    // LocalStringValue therefore restores the earlier code.
    if (kind >= 0 && name.find('[') != std::string::npos) Run.ErrorCode = msgSubscriptNotSet;
    return l.Number;
  }
  return -1;
}

// Returns the slot that holds the key or, failing that, the first free one met on the way; the
// caller tells them apart by the slot's content. An entry is the index of the local plus 1, so
// that 0 can mean free. The result 0 means no slot: no index, an empty key, or no match up to the
// last slot.
int32_t LocalVarHashSlot(const std::string& key, int32_t routine) {
  const TRoutineRec* r = Routine(routine);
  // The index has four slots per local, so a routine whose only local is its own name has size 4
  // and is treated as having no index.
  if (!r || r->LocalHashSize < 5 || r->LocalHash.empty()) return 0;
  const int n = static_cast<int>(key.size());
  if (n == 0) return 0;
  // The whole key decides the slot: names that differ only inside the
  // subscript (X[1] .. X[100000]) must not crowd into a few slots and make
  // each probe read all the others.
  const size_t h = std::hash<std::string>{}(key);
  const int32_t size = r->LocalHashSize;
  int32_t slot = static_cast<int32_t>(h % static_cast<size_t>(size)) + 1;
  // The search moves on one slot at a time and does not wrap round to the beginning.
  while (slot <= size) {
    const int32_t v = r->LocalHash[static_cast<size_t>(slot)];
    if (v == 0) return slot;
    if (v - 1 < static_cast<int32_t>(r->Locals.size()) && r->Locals[static_cast<size_t>(v - 1)].Key == key)
      return slot;
    ++slot;
  }
  return 0;
}

// Builds the hash index once the locals are complete. Slot 0 is never used: 10 locals give 41
// entries, of which 1 to 40 are searched.
void BuildLocalVarIndex(int32_t routine) {
  TRoutineRec* r = Routine(routine);
  if (!r) return;
  const int32_t a = static_cast<int32_t>(r->Locals.size());
  r->LocalSlotCount = a;
  try {
    r->LocalHash.assign(static_cast<size_t>(4 * a + 1), 0);
  } catch (const std::bad_alloc&) {
    r->LocalHashSize = 0;
    r->LocalHash.clear();
    Run.ErrorCode = msgOutOfMemory;
    return;
  }
  // Must be set before the loop, since LocalVarHashSlot reads the size to choose a slot.
  r->LocalHashSize = 4 * a;
  r->HasCommonLinks = 0;
  for (int32_t i = 0; i < a; ++i) {
    const TLocalVarRec& l = r->Locals[static_cast<size_t>(i)];
    const int32_t slot = LocalVarHashSlot(l.Key, routine);
    // A slot already taken means the same key came before; the earlier local keeps it, as in
    // FindOrAddLocalVariable.
    if (slot > 0 && r->LocalHash[static_cast<size_t>(slot)] == 0) r->LocalHash[static_cast<size_t>(slot)] = i + 1;
    if (l.Number < 0 || l.CommonVar != 0) r->HasCommonLinks = 1;
  }
}

// Emits cwLocal and the number of the local. Where ranges are allowed, x[1..3] emits three such
// pairs in element order, creating locals that do not exist yet.
void TranslateLocalVariable(const std::string& name) {
  if (RejectLongName(name)) return;
  if ((Compilation.ArrayRangeAllowed || Compilation.CallExpansion) &&
      name.find("..") != std::string::npos) {
    std::vector<std::string> elements;
    ExpandRange(name, elements);
    for (const std::string& el : elements) {
      if (Run.ErrorCode > 0) return;
      const int32_t n = FindOrAddLocalVariable(el, 0);
      if (Run.ErrorCode > 0) return;
      EmitCodeWord(cwLocal);
      EmitCodeWord(n);
    }
    return;
  }
  const int32_t n = FindOrAddLocalVariable(name, 0);
  if (Run.ErrorCode > 0) return;
  EmitCodeWord(cwLocal);
  EmitCodeWord(n);
}

// ---- Calls ----------------------------------------------------------------------------------

bool TranslateUserFunction(TNameContext& ctx) {
  // Returning false leaves the name to the other translators; true means that it was dealt with,
  // possibly with an error set.
  if (ctx.Delimiter != '(' || Workspace.RoutineCount == 0) return false;
  const int32_t index = FindRoutine(ctx.UpperName);
  if (index <= 0) return false;
  TRoutineRec* r = Routine(index);
  if (!r->Defined) return false;  // not declared by the text being compiled
  std::string& text = *ctx.Text;
  if (Workspace.CurrentRoutine > 0 && index == Workspace.CurrentRoutine) {
    // At the start of a statement the routine's own name is not taken as a call. Anywhere else,
    // followed by a parenthesis, it would be recursion, which is refused.
    if (ctx.Pos <= 1) return false;
    Run.ErrorCode = msgRoutineRecursion;
    return true;
  }
  if (Workspace.CurrentProblem && Workspace.CurrentProblem->Model.ComplexMode &&
      !r->IsProcedure()) {
    Run.ErrorCode = msgRoutineInComplexMode;
    return true;
  }
  r->Used = 1;
  MarkEquationVolatile(Workspace.CurrentEquation);
  Compilation.ArrayRangeAllowed = true;
  const int open = ctx.Pos + static_cast<int>(ctx.Name.size());
  std::vector<std::string> args;
  int close = -1;
  if (!SplitCallArguments(text, open, args, close)) {
    // An unspecific failure becomes the argument count message; a more particular error from the
    // splitting is kept.
    if (Run.ErrorCode == msgUnmatchedParentheses || Run.ErrorCode == 0)
      Run.ErrorCode = msgFunctionArgumentCount;
    return true;
  }
  // f() is split into one blank argument, which must count as none.
  if (args.size() == 1 && TrimBlanks(args[0]).empty()) args.clear();
  TCallRecord* call = PushPendingCall(index, r->Name);
  if (!call) return true;
  int32_t values = 0;
  for (const std::string& a : args) values += CountListArgument(a, call);
  // A Procedure is called through the equations TranslateProcedureCall writes, which carry the
  // output number as one more argument.
  const int32_t extra = r->IsProcedure() ? 1 : 0;
  // The call fails only if both counts differ. With InputCount 4 and InputsAsWritten 2, f(1,
  // w[1..2]) has 3 values but 2 written arguments and passes.
  if (values != r->InputCount + extra &&
      static_cast<int32_t>(args.size()) != r->InputsAsWritten + extra) {
    Run.ErrorCode = msgFunctionArgumentCount;
    return true;
  }
  // "f(a, b)" becomes "((a, b, index)" + code byte 208 + ")": the extra
  // parentheses keep the code byte from standing next to an operator.
  const std::string idx = std::to_string(index);
  std::string inserted =
      (args.empty() ? std::string() : std::string(1, Settings.ListSeparator)) + idx;
  // The text is changed from right to left: close was measured on the original text, and replacing
  // the name first would shift it.
  text.insert(static_cast<size_t>(close), inserted);
  text.insert(static_cast<size_t>(close) + inserted.size() + 1,
              std::string(1, static_cast<char>(fwUserFunction)) + ")");
  text.replace(static_cast<size_t>(ctx.Pos), ctx.Name.size(), "(");
  // Set in front of the replaced name and not behind the call, because the arguments have not been
  // translated yet.
  ctx.NewPos = ctx.Pos - 1;
  return true;
}

// Returns true if the text was a call to a declared routine or to ERROR or WARNING, even when it
// failed; false leaves the text to the caller.
bool TranslateProcedureCall(std::string& text, int32_t startPos, int32_t endPos, int32_t lineNo) {
  (void)startPos;
  (void)endPos;
  (void)lineNo;
  const std::string t = TrimBlanks(text);
  const size_t open = t.find('(');
  const std::string name = TrimBlanks(open == std::string::npos ? t : t.substr(0, open));
  const std::string key = NameKey(name);
  int32_t index = FindRoutine(key);
  if (index > 0 && !Routine(index)->Defined) index = 0;  // not declared by this text
  if (index <= 0) {
    if (key != "ERROR" && key != "WARNING") return false;
    if (Workspace.CurrentRoutine <= 0) {
      Run.PendingHelpContext = 168;
      Run.ErrorCode = msgErrorCallOutsideRoutine;
      return true;
    }
    // ERROR and WARNING yield no output, so the call is written as an equation with its own name
    // on the left, such as ERROR=ERROR(...). CallExpansion is on only while this is translated.
    std::string stmt = name + "=" + t;
    Compilation.CallExpansion = true;
    TranslateRoutineEquation(stmt, true);
    Compilation.CallExpansion = false;
    if (Run.ErrorCode <= 0) LinkPendingIfTargets(Compilation.PendingIfTargets);
    return true;
  }
  TRoutineRec* r = Routine(index);
  const size_t close = t.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) {
    Run.PendingHelpContext = 148;
    Run.ErrorCode = msgCallArgumentMismatch;
    return true;
  }
  const std::string inner = t.substr(open + 1, close - open - 1);
  const size_t colon = FindColon(inner, 0);
  const std::string inText = colon == std::string::npos ? inner : inner.substr(0, colon);
  const std::string outText = colon == std::string::npos ? std::string() : inner.substr(colon + 1);
  const std::vector<std::string> ins = SplitList(inText);
  const std::vector<std::string> outs = SplitList(outText);
  int32_t inCount = 0, outCount = 0;
  for (const std::string& a : ins) inCount += CountValues(a);
  for (const std::string& a : outs) outCount += CountValues(a);
  const int32_t inWritten = static_cast<int32_t>(ins.size());
  const int32_t outWritten = static_cast<int32_t>(outs.size());
  // As with a Function, either count may match: the values after expansion or the arguments as
  // written.
  if (inCount != r->InputCount && inWritten != r->InputsAsWritten) {
    Run.PendingHelpContext = 148;
    Run.ErrorCode = msgCallArgumentMismatch;
    return true;
  }
  if (outCount != r->OutputCount && outWritten != r->OutputsAsWritten) {
    // A RequiredOutputs above 0 permits fewer outputs: with 2 required out of 4 written, a call
    // may name 2 to 4. The headers compiled here set it to 0, which permits none to be left out.
    const bool within = r->RequiredOutputs > 0 && outCount >= r->RequiredOutputs &&
                        outCount <= r->OutputsAsWritten;
    if (!within) {
      Run.PendingHelpContext = 148;
      Run.ErrorCode = msgCallArgumentMismatch;
      return true;
    }
  }
  // Tested after the counts, so a call that also has a wrong number of arguments gets the mismatch
  // message first.
  if (colon == std::string::npos) {
    Run.PendingHelpContext = 148;
    Run.ErrorCode = msgMissingProcedureColon;
    return true;
  }
  // An output array of more elements than the header's would lose the
  // elements past it: the call is refused as one with too large an input is.
  if (outWritten == r->OutputsAsWritten) {
    // Outputs are numbered on from the inputs, as in the header: with 2 written inputs the first
    // output is argument 3.
    for (int32_t j = 1; j <= outWritten; ++j)
      if (!CheckArgumentSize(index, r->InputsAsWritten + j, CountValues(outs[static_cast<size_t>(j - 1)])))
        return true;
  }
  // One equation per output: x = P(inputs, 1), y = P(inputs, 2), ...
  std::vector<std::string> expansion;
  std::string rest = outText, outName;
  int32_t word = 0;
  bool first = true;
  TEquationRec* firstRecord = nullptr;
  for (int32_t i = 1; i <= r->OutputCount && Run.ErrorCode <= 0; ++i) {
    // A range among the outputs is taken apart here, so x[1..3] gives three equations with the
    // output numbers 1, 2 and 3. The loop ends early if the call names fewer outputs than the
    // routine has.
    if (!NextArgument(expansion, outName, word, rest)) break;
    if (Run.ErrorCode > 0) break;
    std::string stmt = outName + "=" + name + "(" + inText +
                       (inText.empty() ? "" : std::string(1, Settings.ListSeparator)) +
                       std::to_string(i) + ")";
    Compilation.CallExpansion = true;
    Compilation.StringOutputCall = !outName.empty() && outName.back() == '$';
    TEquationRec* before = Workspace.CurrentEquation;
    TranslateRoutineEquation(stmt, true);
    Compilation.CallExpansion = false;
    Compilation.StringOutputCall = false;
    TEquationRec* e = Workspace.CurrentEquation;
    if (Run.ErrorCode > 0) break;
    // The current record is compared with the one before the translation, so the changes below
    // reach only a record this output has added.
    if (e && e != before) {
      e->SolveAtOnce = 0;
      if (!firstRecord) firstRecord = e;
      // In complex mode the output's imaginary part has a record of its own
      // (the routine's result has none: that part is 0); the statement is
      // written once, so both records stand for it.
      // A string output, or an output named by one of its parts, is one
      // real value.
      std::string base = NameKey(outName.substr(0, outName.find('[')));
      const bool onePart = base.empty() || base.back() == '$' ||
                           (base.size() > 2 && base[base.size() - 2] == '_' &&
                            (base.back() == 'R' || base.back() == 'I'));
      if (ComplexTranslation() && !onePart) {
        std::string imaginary = outName + "=" + name + "(" + inText +
                                (inText.empty() ? "" : std::string(1, Settings.ListSeparator)) +
                                std::to_string(i) + ")";
        Compilation.CallExpansion = true;
        TranslateRoutineEquation(imaginary, true);
        Compilation.CallExpansion = false;
        if (Run.ErrorCode > 0) break;
        TEquationRec* half = Workspace.CurrentEquation;
        // The real half is no equation to split again: its residual is the
        // real part (2, as the evaluator reads it).
        e->ImaginaryResult = 2;
        if (half && half != e) {
          half->SolveAtOnce = 0;
          half->ImaginaryResult = 1;
          MarkEquationVolatile(half);
          MarkEquationVolatile(e);
        }
      }
    }
    // Jumps waiting for the next statement are linked once, after the first output, so that they
    // enter the call at its start and the remaining outputs follow.
    if (first && Workspace.CurrentRoutine > 0) LinkPendingIfTargets(Compilation.PendingIfTargets);
    first = false;
  }
  return true;
}

// ---- Freeing ------------------------------------------------------------------------------------

void SaveLocalVariableUnits(const TRoutineRec& r) {
  // Keeps the units of the locals beyond the life of the record, under the keys of routine and
  // local. It has to be called while Locals is still filled.
  auto& saved = Compilation.LocalVariableUnits;
  for (const TLocalVarRec& l : r.Locals) {
    const auto same = [&](const TLocalUnitsRec& u) {
      return NameKey(u.RoutineName) == r.Key && NameKey(u.LocalName) == l.Key;
    };
    if (l.Units.empty()) {
      // Units the user took away: an earlier saving must not bring them back.
      saved.erase(std::remove_if(saved.begin(), saved.end(), same), saved.end());
      continue;
    }
    // Units set automatically are not stored; an entry saved earlier for this local stays as it
    // is.
    if (l.AutoUnits) continue;
    bool replaced = false;
    for (TLocalUnitsRec& u : saved)
      if (same(u)) {
        u.Units = l.Units;
        u.Format = l.Format;
        u.DisplayWord = l.DisplayWord;
        replaced = true;
      }
    if (!replaced) saved.push_back({r.Name, l.Name, l.Units, l.Format, l.DisplayWord});
  }
}

void DisposeLocalVarChain(std::vector<TLocalVarRec>& locals) {
  // Clearing alone would keep the capacity, which can be large after expanded ranges; the second
  // call asks for that memory to be given back.
  locals.clear();
  locals.shrink_to_fit();
}

// Empties the slot without changing RoutineCount, so the indices of other routines stay valid and
// loops over the table must expect null entries. The units are saved before the locals go.
void DisposeRoutine(int32_t index) {
  if (index < 1 || index > MaxRoutines) return;
  TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(index)].get();
  if (!r) return;
  ClearRoutineBody(r);
  SaveLocalVariableUnits(*r);
  DisposeLocalVarChain(r->Locals);
  Workspace.RoutineTable[static_cast<size_t>(index)].reset();
}

// Frees the routines of the text and closes up the library routines that remain; at program exit
// these are freed too. Units of the freed locals are saved by DisposeRoutine.
void DisposeRoutines() {
  int32_t kept = 0;
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
    TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(i)].get();
    if (!r) continue;
    if (r->LibraryRoutine && !Program.ProgramExiting) {
      // Library routines at 2 and 5 move to 1 and 2. kept never exceeds i, so the slot moved into
      // has already been dealt with; the test avoids moving a slot onto itself.
      if (++kept != i)
        Workspace.RoutineTable[static_cast<size_t>(kept)] =
            std::move(Workspace.RoutineTable[static_cast<size_t>(i)]);
      continue;
    }
    DisposeRoutine(i);
  }
  for (int32_t i = kept + 1; i <= MaxRoutines; ++i)
    Workspace.RoutineTable[static_cast<size_t>(i)] = nullptr;
  Workspace.RoutineCount = kept;
  Compilation.RoutineOrder.clear();
  Workspace.CurrentRoutine = 0;
  // Routine indices may have changed, and compiled calls contain them, so the workspace no longer
  // counts as compiled.
  Workspace.Compiled = false;
}

}  // namespace kov

namespace kov {

namespace {

// Serves as the string variable lookup hook. Whether the name exists is told by the result alone,
// so an error code set by FindLocalVar is taken back.
bool LocalStringValue(const std::string& name, int routine, Extended& value) {
  int32_t kind = 0;
  const int32_t saved = Run.ErrorCode;
  const int32_t n = FindLocalVar(name, routine, kind, value);
  Run.ErrorCode = saved;
  return n >= 0;
}

}  // namespace

namespace {
// Keeps InstallRoutineSupport from running twice, and is handed to the state registry by the
// registration that follows.
bool RoutineSupportInstalled = false;
TStatePartRegistration routineSupportPart{
    StateHookSet("CompilerHandlers", "", slCompiler, 0, RoutineSupportInstalled)};
}  // namespace

// Can be called repeatedly. The translator list is searched even when the flag is off, so
// TranslateUserFunction is not entered a second time, and a string lookup hook that is already set
// is kept.
void InstallRoutineSupport() {
  if (RoutineSupportInstalled) return;
  RoutineSupportInstalled = true;
  bool present = false;
  for (TNameTranslator t : CallTranslators)
    if (t == &TranslateUserFunction) present = true;
  if (!present) CallTranslators.push_back(&TranslateUserFunction);
  LocalVariableTranslator = &TranslateLocalVariable;
  if (!CoreHooks().StringVarLookup) CoreHooks().StringVarLookup = &LocalStringValue;
  InstallRoutineCalls();
}

}  // namespace kov
