#include "compiler/Duplicate.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "compiler/Arrays.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/ComplexForms.h"
#include "compiler/EquationRecords.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Routines.h"
#include "compiler/StatementReader.h"
#include "compiler/Statements.h"
#include "compiler/VarTable.h"
#include "core/CheckedMath.h"
#include "core/Globals.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/Newton.h"
#include "solver/SingleEquation.h"
#include "solver/TableFunctions.h"
#include "units/NamedConstants.h"
#include "tables/ParametricColumns.h"

namespace kov {

namespace {

constexpr int NotStarted = -999;
constexpr int LoopHelpContext = 102;

// One expansion (a loop with the loops inside it) makes at most this many
// copies of its statements and runs at most this many passes: a bound such as
// 1,100000000 is reported instead of compiling for hours or filling the
// memory with equation records. Far above what the variable table can use.
constexpr int64_t MaxDuplicateCopies = 200000;
constexpr int64_t MaxDuplicatePasses = 10000000;

bool TooManyCopies() {
  if (Compilation.DuplicateCopiesMade <= MaxDuplicateCopies &&
      Compilation.DuplicatePassesRun <= MaxDuplicatePasses)
    return false;
  Run.ErrorText = "This DUPLICATE loop makes more than " + std::to_string(MaxDuplicateCopies) +
                  " copies of its statements.  Use a smaller range.";
  Run.ErrorCode = msgTextInErrorText;
  return true;
}

// The statement dispatch of routines runs its header handlers before it
// takes an END as the end of a routine: inside a loop the END is the loop's.
bool HeaderHandler(std::string& text, int32_t, int32_t) { return CompileDuplicateStatement(text); }

// Not from a static initialiser: the handler list may not be constructed yet.
// First in the list: while a loop is open every statement belongs to it,
// including an END that a Module would otherwise take as its own.
void RegisterStatementHandler() {
  for (TStatementHandler h : HeaderHandlers)
    if (h == HeaderHandler) return;
  HeaderHandlers.insert(HeaderHandlers.begin(), HeaderHandler);
}
std::string WithoutBlanks(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != ' ' && c != '\t') r += c;
  return r;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The statement begins with Word followed by a blank (or is Word alone).
bool StartsWithKeyword(const std::string& upper, const char* word) {
  const size_t n = std::char_traits<char>::length(word);
  if (upper.compare(0, n, word) != 0) return false;
  return upper.size() == n || upper[n] == ' ' || upper[n] == '\t';
}

// ---- The bound language --------------------------------------------------------------

Extended BoundExpression(const std::string& s);

void NotInterpretable(const std::string& s) {
  // A bound taken from a SUM or PRODUCT carries the compiler's internal sign
  // mark (character 192) for a leading minus: the message shows the minus.
  std::string shown = s;
  std::replace(shown.begin(), shown.end(), '\xC0', '-');
  SetMessageParam(1, shown);
  Run.ErrorCode = msgCannotInterpret;
}

// The position of the matching ")" of the "(" at Open; npos when none.
size_t MatchingParen(const std::string& s, size_t open) {
  int depth = 0;
  for (size_t i = open; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    else if (s[i] == ')' && --depth == 0) return i;
  }
  return std::string::npos;
}

bool IsOperatorChar(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '\xC0';
}

// A variable of the current problem (or a local of the routine) as a bound.
Extended NamedBoundValue(const std::string& name) {
  const std::string key = NameKey(name);
  if (!key.empty() && key.back() == '#') {
    if (key == "TABLERUN#" && Run.TableRunNumber >= 1) {
      // The copies differ from run to run: Solve Table compiles each run.
      Compilation.TableRunDependent = true;
      return Run.TableRunNumber;
    }
    std::string units;
    const Extended v = LookupConstant(key, units);
    if (v == BlankValue) {
      // An unknown constant has no value that could be rounded.
      Run.ErrorCode = msgLimitNotKnown;
      return NotStarted;
    }
    return RoundHalfEven(v);
  }
  if (!key.empty() && key.back() == '$') {
    Run.PendingHelpContext = 190;
    Run.ErrorCode = msgIllegalStringOperation;
    return NotStarted;
  }
  if (Workspace.CurrentRoutine > 0) {
    // A local of the routine; one without a value yet (an argument, a
    // result) cannot fix the number of copies at compile time.
    int32_t kind = 0;
    Extended v = 0;
    const int32_t n = FindLocalVar(name, Workspace.CurrentRoutine, kind, v);
    if (Run.ErrorCode == msgSubscriptNotSet) Run.ErrorCode = 0;
    if (Run.ErrorCode > 0) return NotStarted;
    if (n < 0 || v == NotDefinedValue || v == BlankValue) {
      Run.ErrorCode = msgLimitNotKnown;
      return NotStarted;
    }
    return RoundHalfEven(v);
  }
  TProblemRec* p = Workspace.CurrentProblem;
  const int n = p ? FindVarIndex(name) : 0;
  if (Run.ErrorCode > 0) return NotStarted;
  TVariableRec* r = n > 0 ? p->Var(n) : nullptr;
  if (!r) {
    Run.ErrorCode = msgLimitNotKnown;
    return NotStarted;
  }
  if (r->FirstUse < 0) return RoundHalfEven(r->Value);
  // During a table run a column of the Parametric table gives the value of
  // the current run.
  if (Run.TableRunNumber >= 1) {
    for (int32_t column : ParametricColumnVariables()) {
      if (column != n) continue;
      const Extended v = r->Value != UnsetMark && r->Value != BlankValue ? r->Value : r->SavedValue;
      if (v != BlankValue && v != UnsetMark && std::fabs(v) < 32766) {
        // Another row may ask for another number of copies.
        Compilation.TableRunDependent = true;
        return RoundHalfEven(v);
      }
    }
  }
  if (Compilation.NewTableCompile) {
    Run.ErrorCode = 0;
    return 2;
  }
  SetMessageParam(1, "Loop limit");
  SetMessageParam(2, r->Name);
  SetMessageParam(3, "loop limit");
  Run.ErrorText = MessageText(msgCannotDetermineNow);
  Run.ErrorCode = (Run.CheckOnly && Run.TableRunNumber < 1 && !Run.MinMaxRunning)
                      ? msgInformationInErrorText
                      : msgLimitNotKnown;
  return NotStarted;
}

Extended BoundFactor(const std::string& s) {
  if (s.empty()) {
    NotInterpretable(s);
    return 0;
  }
  const char c = s[0];
  if (c == '-' || c == '\xC0' || c == '+') {
    // Signs in a row ("--3") are read in one go: no recursion per sign.
    size_t k = 0;
    bool negative = false;
    while (k < s.size() && (s[k] == '-' || s[k] == '\xC0' || s[k] == '+')) negative ^= s[k++] != '+';
    const Extended v = BoundFactor(s.substr(k));
    return negative ? -v : v;
  }
  if (c == '(') {
    if (MatchingParen(s, 0) != s.size() - 1) {
      NotInterpretable(s);
      return 0;
    }
    return BoundExpression(s);
  }
  if (IsDigit(c) || c == Settings.DecimalSeparator) {
    Extended v = 0;
    for (char d : s) {
      if (!IsDigit(d) || v > 1e12L) {
        NotInterpretable(s);
        return 0;
      }
      v = v * 10 + (d - '0');
    }
    return v;
  }
  for (char d : s)
    if (IsOperatorChar(d) || d == '(' || d == ')' || d == Settings.ListSeparator) {
      NotInterpretable(s);
      return 0;
    }
  return NamedBoundValue(s);
}

// Products and integer quotients, from left to right.
Extended BoundTerm(const std::string& s) {
  int depth = 0;
  size_t start = 0;
  char pending = 0;
  Extended value = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    const char c = i < s.size() ? s[i] : 0;
    if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    const bool split = i == s.size() || (depth == 0 && (c == '*' || c == '/') && i > start);
    if (!split) continue;
    const Extended f = BoundFactor(s.substr(start, i - start));
    if (Run.ErrorCode > 0) return f;
    if (pending == 0) {
      value = f;
    } else if (pending == '*') {
      value *= f;
    } else {
      if (f == 0) {
        // Reported in check mode too: a silent stop would leave the user
        // without any reason for the failed check.
        Run.ErrorCode = msgDivisionByZero;
        return NotStarted;
      }
      value = std::trunc(value / f);
    }
    pending = c;
    start = i + 1;
  }
  return value;
}

// Parentheses nested deeper than this are refused (a bound is short; the
// limit keeps a malformed text from exhausting the stack).
constexpr int MaxBoundNesting = 100;

// Sums and differences, from left to right: 10-2-3 is 5.
Extended BoundExpression(const std::string& s) {
  if (s.empty() || Compilation.DuplicateBoundNesting >= MaxBoundNesting) {
    NotInterpretable(s);
    return 0;
  }
  struct TNesting {
    TNesting() { ++Compilation.DuplicateBoundNesting; }
    ~TNesting() { --Compilation.DuplicateBoundNesting; }
  } nesting;
  if (s[0] == '(' && MatchingParen(s, 0) == s.size() - 1) return BoundExpression(s.substr(1, s.size() - 2));
  int depth = 0;
  size_t start = 0;
  Extended sign = 1, value = 0;
  if (s[0] == '-' || s[0] == '\xC0') {
    sign = -1;
    start = 1;
  } else if (s[0] == '+') {
    start = 1;
  }
  for (size_t i = start; i <= s.size(); ++i) {
    const char c = i < s.size() ? s[i] : 0;
    if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    // A sign right after another operator belongs to its factor (2*-3).
    const bool split = i == s.size() ||
                       (depth == 0 && (c == '+' || c == '-') && i > start && !IsOperatorChar(s[i - 1]));
    if (!split) continue;
    const Extended t = BoundTerm(s.substr(start, i - start));
    if (Run.ErrorCode > 0) return t;
    value += sign * t;
    sign = c == '-' ? -1 : 1;
    start = i + 1;
  }
  return value;
}

// ---- Substitution --------------------------------------------------------------------

// Text with every whole-word occurrence of Word (upper case) replaced by
// Value; occurrences inside a subscript whose "[" follows a blank stay.
// A negative value outside brackets is put in parentheses, so that i^2 with
// i = -2 stays 4 (a subscript takes the bare sign).
std::string ReplaceLoopVariable(const std::string& text, const std::string& word, int32_t value,
                                bool& found) {
  const std::string upper = NameKey(text);
  // The statement as written: "<" and ">" (a comparison, a polar number)
  // end the index as they end any name.
  const std::string delims = WrittenNameDelimiterSet();
  const std::string digits = std::to_string(value);
  std::string out;
  out.reserve(text.size() + 8);
  std::vector<bool> brackets;  // per open "[": preceded by a blank
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '[') {
      brackets.push_back(i > 0 && text[i - 1] == ' ');
    } else if (c == ']') {
      if (!brackets.empty()) brackets.pop_back();
    } else if (UpperChar(c) == word[0] && IsWordAt(word, upper, static_cast<int>(i), delims)) {
      bool shielded = false;
      for (bool b : brackets) shielded = shielded || b;
      if (!shielded) {
        found = true;
        if (value < 0 && brackets.empty()) out += "(" + digits + ")";
        else out += digits;
        i += word.size();
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

bool SubstituteChain(TDuplicateRec* first, std::string& text, const TDuplicateRec* last) {
  bool firstPass = true;
  for (TDuplicateRec* r = first; r; r = r->Inner) {
    if (r->CurrentValue > r->LowerValue) firstPass = false;
    r->Substituted = 0;
    const std::string word = NameKey(r->LoopVariable);
    if (!word.empty() && NameKey(text).find(word) != std::string::npos) {
      bool found = false;
      std::string replaced = ReplaceLoopVariable(text, word, r->CurrentValue, found);
      if (found) {
        text = std::move(replaced);
        r->Substituted = 1;
      }
    }
    if (r == last) break;
  }
  return firstPass;
}

// ---- Checks of a collected statement ----------------------------------------------

// The loop variable Name of an open loop (while collecting) or of a loop that
// encloses the statement being expanded.
bool LoopVariableInUse(const std::string& upperName) {
  for (TDuplicateRec* r = Compilation.CurrentDuplicate; r; r = r->Parent)
    if (NameKey(r->LoopVariable) == upperName) return true;
  if (Compilation.ExpandingDuplicate)
    for (TDuplicateRec* r = Compilation.DuplicateChain; r; r = r->Inner) {
      if (NameKey(r->LoopVariable) == upperName) return true;
      if (r == Compilation.ExpandingDuplicate) break;
    }
  return false;
}

// A SUM or PRODUCT of the statement whose index is the variable of an open
// loop: the substitution would turn the index into a number, so the clash is
// reported on the statement as written.
void CheckSumIndexes(const std::string& text) {
  const std::string upper = UpperAscii(text);
  const std::string delims = WrittenNameDelimiterSet();
  for (const char* fn : {"SUM", "PRODUCT"}) {
    const std::string name = fn;
    for (size_t k = upper.find(name); k != std::string::npos; k = upper.find(name, k + 1)) {
      if (k > 0 && delims.find(upper[k - 1]) == std::string::npos) continue;
      size_t open = k + name.size();
      while (open < upper.size() && upper[open] == ' ') ++open;
      if (open >= upper.size() || upper[open] != '(') continue;
      // The second argument, up to "=".
      int depth = 0;
      size_t argStart = std::string::npos;
      for (size_t i = open; i < upper.size(); ++i) {
        const char c = upper[i];
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') {
          if (--depth == 0) break;
        } else if (depth == 1 && c == Settings.ListSeparator) {
          if (argStart != std::string::npos) break;
          argStart = i + 1;
        } else if (depth == 1 && c == '=' && argStart != std::string::npos) {
          const std::string index = TrimBlanks(upper.substr(argStart, i - argStart));
          if (!index.empty() && LoopVariableInUse(index)) {
            const std::string typed = TrimBlanks(text.substr(argStart, i - argStart));
            SetMessageParam(1, typed);
            SetMessageParam(2, typed);
            SetMessageParam(3, name + " function");
            Run.PendingHelpContext = LoopHelpContext;
            Run.ErrorCode = msgDuplicateIndexInUse;
            return;
          }
          break;
        }
      }
    }
  }
}

// ---- The statement being expanded ---------------------------------------------------

void SetStatementPositions(int32_t start, int32_t end, int32_t line) {
  Compilation.StatementStartPos = start;
  Compilation.StatementEndPos = end;
  Compilation.StatementLineNumber = line;
}

// The first copy of a statement gets the statement compiled without
// substitution (a detached record) and the chain of its enclosing loops.
// A failure of that extra compilation only leaves the block without the
// record: the copies themselves compiled.
void AttachLoopInformation(TEquationRec* e, const std::string& text, int32_t line,
                           TDuplicateRec* innermost, bool withRecord) {
  TOwned<TDuplicateAuxBlock> made = MakeOwnedOrNull<TDuplicateAuxBlock>();
  if (!made) return;
  TDuplicateAuxBlock* block = made.get();
  TOwningLink<TDuplicateInfoRec>* link = &block->Loops;
  for (TDuplicateRec* r = Compilation.DuplicateChain; r; r = r->Inner) {
    TOwned<TDuplicateInfoRec> info = MakeOwnedOrNull<TDuplicateInfoRec>();
    if (!info) break;
    info->LoopVariable = r->LoopVariable;
    info->LowerText = r->LowerText;
    info->UpperText = r->UpperText;
    info->Substituted = r->Substituted;
    *link = std::move(info);
    link = &(*link)->Next;
    if (r == innermost) break;
  }

  e->More().AuxBlock = std::move(made);
  if (!withRecord) return;
  TEquationRec* current = Workspace.CurrentEquation;
  const int32_t start = Compilation.StatementStartPos, end = Compilation.StatementEndPos,
                lineNo = Compilation.StatementLineNumber;
  const bool recompile = Compilation.RecompileNeeded, dims = Compilation.ArrayDimsUsed;
  const int help = Run.PendingHelpContext;
  const std::string errorText = Run.ErrorText;
  Compilation.DetachedCompile = true;
  std::string copy = text;
  TranslateStatement(copy, -1, -1, line);
  Compilation.DetachedCompile = false;
  if (Run.ErrorCode <= 0 && Compilation.DetachedEquation &&
      Compilation.DetachedEquation != current) {
    block->Unsubstituted = TakeDetachedEquation();
  } else if (Compilation.DetachedEquation && Compilation.DetachedEquation != current) {
    FreeDetachedEquation();
  }
  Run.ErrorCode = 0;
  Run.PendingHelpContext = help;
  Run.ErrorText = errorText;
  Compilation.RecompileNeeded = recompile;
  Compilation.ArrayDimsUsed = dims;
  Compilation.QueuedTexts.clear();
  Workspace.CurrentEquation = current;
  SetStatementPositions(start, end, lineNo);
}

// One collected statement with the loop variables replaced.
void CompileCopy(const TDuplicateLine& line, TDuplicateRec* innermost) {
  std::string text = line.Text;
  const bool firstPass = SubstituteChain(Compilation.DuplicateChain, text, innermost);
  SetStatementPositions(line.StartPos, line.EndPos, line.LineNumber);
  Services().CompilingUpdate(line.LineNumber);
  if (Run.ErrorCode > 0 || Run.StopRequested) return;

  bool handled = false;
  if (Workspace.CurrentRoutine > 0) {
    LowerIfBlock(text, handled);
    if (handled && !firstPass && Run.ErrorCode <= 0) {
      if (Compilation.LastIfCondition) Compilation.LastIfCondition->DuplicateLoop = 1;
      if (TEquationRec* e = Workspace.CurrentEquation) e->DuplicateLoop = 1;
    }
    if (handled || Run.ErrorCode > 0) {
      SetStatementPositions(line.StartPos, line.EndPos, line.LineNumber);
      return;
    }
  }
  TEquationRec* before = Workspace.CurrentEquation;
  TranslateStatement(text, line.StartPos, line.EndPos, line.LineNumber);
  TEquationRec* e = Workspace.CurrentEquation;
  const bool made = Run.ErrorCode <= 0 && e && e != before;
  // As for an ordinary statement: a main-program equation with one unknown
  // left is solved at once; in complex mode the imaginary half follows.
  if (made && Workspace.CurrentRoutine == 0 && Compilation.ModuleBeingDefined == nullptr &&
      e->Solved == 0 && e->SolveAtOnce == 1 && !IsCtrlDown()) {
    bool solved = false;
    if (IsLookupCellWriter(e)) {
      if (!Run.CheckOnly) WriteLookupCell(e, true);  // as for an ordinary statement
    } else {
      SolveSingleEquation(e, Compilation.ImmediateSolveCounter, solved, false);
    }
    // As for an ordinary statement, a Function that ran out of the time limit
    // ends the command instead of running as long again in every copy.
    if (Run.ErrorCode != msgTimeLimit) Run.ErrorCode = 0;
  }
  if (made && Workspace.CurrentRoutine == 0) SplitComplexEquation(before);
  SetStatementPositions(line.StartPos, line.EndPos, line.LineNumber);
  if (Run.ErrorCode > 0 || Run.StopRequested || !made) return;

  for (TEquationRec* r = e; r; r = r->Next) {
    r->DuplicateLoop = 1;
    if (r == Workspace.CurrentEquation) break;
  }
  if (e->Extras) e->Extras->AuxBlock = nullptr;
  // Statements of Functions and Procedures are chained by the routine
  // compiler, which has no detached form: they carry the loops only.
  if (firstPass)
    AttachLoopInformation(e, line.Text, line.LineNumber, innermost, Workspace.CurrentRoutine == 0);
}

}  // namespace

// ---- Entries -------------------------------------------------------------------------

bool IsDuplicateIndex(const std::string& name) { return LoopVariableInUse(NameKey(TrimBlanks(name))); }

void FreeDuplicateLoops() {
  Compilation.CurrentDuplicate = nullptr;
  Compilation.DuplicateChain = nullptr;
  Compilation.ExpandingDuplicate = nullptr;
}

void ResetDuplicateState() {
  RegisterStatementHandler();
  FreeDuplicateLoops();
  Compilation.InnerLoopClosed = false;
}

bool ReportUnclosedDuplicate(int32_t lastStatementStart) {
  const bool open = Compilation.DuplicateChain != nullptr;
  if (open && Run.ErrorCode <= 0 && !Run.StopRequested) {
    Run.PendingHelpContext = LoopHelpContext;
    Run.ErrorCode = msgDuplicateNotEnded;
    Compilation.StatementStartPos = lastStatementStart;
  }
  FreeDuplicateLoops();
  return open && Run.ErrorCode == msgDuplicateNotEnded;
}

bool SubstituteLoopVariables(TDuplicateRec* first, std::string& text) {
  return SubstituteChain(first, text, nullptr);
}

int32_t EvaluateLoopBound(const std::string& text) {
  if (Run.ErrorCode == msgSubscriptNotSet) Run.ErrorCode = 0;
  const Extended v = BoundExpression(WithoutBlanks(text));
  if (Run.ErrorCode == msgSubscriptNotSet) Run.ErrorCode = 0;
  if (Run.ErrorCode == msgLimitNotKnown) {
    SetMessageParam(1, "DUPLICATE");
    Run.PendingHelpContext = LoopHelpContext;
    return -1;
  }
  if (Run.ErrorCode > 0) return -1;
  if (!(std::fabs(v) < 2147483647.0L)) {
    NotInterpretable(text);
    return -1;
  }
  return static_cast<int32_t>(v);
}

void ExpandDuplicate(TDuplicateRec* r) {
  if (!r) return;
  TDuplicateRec* const outerExpanding = Compilation.ExpandingDuplicate;
  // The bounds may use the variables of the enclosing loops.
  std::string lowText = r->LowerText, highText = r->UpperText;
  if (r->Parent) {
    SubstituteChain(Compilation.DuplicateChain, lowText, r->Parent);
    SubstituteChain(Compilation.DuplicateChain, highText, r->Parent);
  }
  auto boundFailed = [&] {
    SetStatementPositions(r->StartPos, r->EndPos, r->LineNumber);
    return Run.ErrorCode > 0;
  };
  const int32_t low = EvaluateLoopBound(lowText);
  if (Run.ErrorCode > 0 && boundFailed()) return;
  r->LowerValue = low;
  const int32_t high = EvaluateLoopBound(highText);
  if (Run.ErrorCode > 0 && boundFailed()) return;

  Compilation.ExpandingDuplicate = r;
  if (!outerExpanding) Compilation.DuplicateCopiesMade = Compilation.DuplicatePassesRun = 0;
  for (int64_t value = low; value <= high && Run.ErrorCode <= 0 && !Run.StopRequested; ++value) {
    CheckUserBreak();
    if (Run.ErrorCode > 0 || Run.StopRequested) break;
    ++Compilation.DuplicatePassesRun;
    if (TooManyCopies()) {
      SetStatementPositions(r->StartPos, r->EndPos, r->LineNumber);
      break;
    }
    r->CurrentValue = static_cast<int32_t>(value);
    for (const TDuplicateLine& line : r->Lines) {
      if (line.InnerLoop) {
        ExpandDuplicate(r->Inner);
        Compilation.ExpandingDuplicate = r;
        if (Run.ErrorCode > 0 || Run.StopRequested) break;
        if (r->Inner) r->Inner->CurrentValue = r->Inner->LowerValue;
        continue;
      }
      if (TrimBlanks(line.Text).empty()) continue;
      ++Compilation.DuplicateCopiesMade;
      if (TooManyCopies()) {
        SetStatementPositions(r->StartPos, r->EndPos, r->LineNumber);
        break;
      }
      CompileCopy(line, r);
      if (Run.ErrorCode > 0 || Run.StopRequested) break;
    }
  }
  Compilation.ExpandingDuplicate = outerExpanding;
}

bool CompileDuplicateStatement(const std::string& statement) {
  // Outside a loop only a DUPLICATE header concerns this handler: every other
  // statement passes on without the copies below.
  if (!Compilation.CurrentDuplicate) {
    const size_t a = statement.find_first_not_of(" \t");
    if (a == std::string::npos || statement.size() - a < 9) return false;
    for (size_t k = 0; k < 9; ++k) {
      char c = statement[a + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != "DUPLICATE"[k]) return false;
    }
  }
  const std::string text = TrimBlanks(statement);
  const std::string upper = UpperAscii(text);

  // The header of a loop.
  if (StartsWithKeyword(upper, "DUPLICATE")) {
    if (Workspace.CurrentRoutine > 0 && !Workspace.LoadingLibrary &&
        Settings.Preferences.DisplayWarningsPref && !Compilation.DuplicateWarningShown) {
      Compilation.DuplicateWarningShown = true;
      DisplayMessage(MessageText(msgDuplicateInRoutine), 4, false);
    }
    if (Compilation.StatementStartPos >= 0)
      AdjustNameCase(text.substr(0, 9), "Duplicate", Compilation.StatementStartPos + 9 + 3, 4,
                     Compilation.StatementEndPos);
    const std::string rest = WithoutBlanks(text.substr(9));
    const size_t eq = rest.find('=');
    const std::string name = eq == std::string::npos ? std::string() : rest.substr(0, eq);
    const std::string bounds = eq == std::string::npos ? std::string() : rest.substr(eq + 1);
    const size_t sep = bounds.find(Settings.ListSeparator);
    if (name.empty() || sep == std::string::npos || sep == 0 || sep + 1 >= bounds.size()) {
      SetMessageParam(1, std::string(1, Settings.ListSeparator));
      Run.ErrorCode = msgDuplicateSyntax;
      return true;
    }
    CheckVariableName(name);
    if (Run.ErrorCode == msgNameTooLong) RejectLongName(name);
    if (Run.ErrorCode > 0) return true;
    if (LoopVariableInUse(NameKey(name))) {
      SetMessageParam(1, name);
      SetMessageParam(2, name);
      SetMessageParam(3, "Duplicate statement");
      Run.ErrorCode = msgDuplicateIndexInUse;
      return true;
    }
    if (Compilation.CurrentDuplicate && Compilation.InnerLoopClosed) {
      Run.PendingHelpContext = LoopHelpContext;
      Run.ErrorCode = msgNestedDuplicate;
      return true;
    }
    TOwned<TDuplicateRec> made = MakeOwnedOrNull<TDuplicateRec>();
    if (!made) {
      Run.ErrorCode = msgOutOfMemory;
      return true;
    }
    TDuplicateRec* rec = made.get();
    rec->LoopVariable = name.substr(0, MaxNameLength);
    rec->LowerText = bounds.substr(0, sep);
    rec->UpperText = bounds.substr(sep + 1);
    rec->StartPos = Compilation.StatementStartPos;
    rec->EndPos = Compilation.StatementEndPos;
    rec->LineNumber = Compilation.StatementLineNumber;
    if (Compilation.CurrentDuplicate) {
      rec->Parent = Compilation.CurrentDuplicate;
      Compilation.CurrentDuplicate->Inner = std::move(made);
      TDuplicateLine place;
      place.Text = "DUPLICATE";
      place.InnerLoop = true;
      place.StartPos = Compilation.StatementStartPos;
      place.EndPos = Compilation.StatementEndPos;
      place.LineNumber = Compilation.StatementLineNumber;
      Compilation.CurrentDuplicate->Lines.push_back(std::move(place));
    } else {
      Compilation.DuplicateChain = std::move(made);
      Compilation.InnerLoopClosed = false;
    }
    Compilation.CurrentDuplicate = rec;
    return true;
  }

  if (!Compilation.CurrentDuplicate) return false;

  // END closes the innermost loop; closing the outermost one expands it.
  if (StartsWithKeyword(upper, "END")) {
    if (Compilation.StatementStartPos >= 0)
      AdjustNameCase(text.substr(0, 3), "End", Compilation.StatementStartPos + 3 + 3, 4,
                     Compilation.StatementEndPos);
    Compilation.InnerLoopClosed = true;
    Compilation.CurrentDuplicate = Compilation.CurrentDuplicate->Parent;
    if (!Compilation.CurrentDuplicate) {
      const int32_t start = Compilation.StatementStartPos, end = Compilation.StatementEndPos,
                    line = Compilation.StatementLineNumber;
      ExpandDuplicate(Compilation.DuplicateChain);
      if (Run.ErrorCode <= 0 && !Run.StopRequested) SetStatementPositions(start, end, line);
      FreeDuplicateLoops();
    }
    return true;
  }

  // Any other statement joins the body of the innermost loop.
  CheckSumIndexes(text);
  if (Run.ErrorCode > 0) return true;
  TDuplicateLine line;
  line.Text = text;
  line.StartPos = Compilation.StatementStartPos;
  line.EndPos = Compilation.StatementEndPos;
  line.LineNumber = Compilation.StatementLineNumber;
  Compilation.CurrentDuplicate->Lines.push_back(std::move(line));
  return true;
}

}  // namespace kov
