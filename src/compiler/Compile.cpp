#include "compiler/Compile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>

#include "compiler/Common.h"
#include "compiler/CompileError.h"
#include "compiler/ComplexForms.h"
#include "compiler/Duplicate.h"
#include "compiler/EquationRecords.h"
#include "compiler/Modules.h"
#include "compiler/Routines.h"
#include "compiler/CompilerHooks.h"
#include "compiler/Statements.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/Warnings.h"
#include "core/CheckedMath.h"
#include "core/CompileStats.h"
#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "solver/Blocking.h"
#include "solver/EquationError.h"
#include "solver/Evaluate.h"
#include "solver/Newton.h"
#include "solver/SingleEquation.h"
#include "solver/SolveDriver.h"
#include "solver/SpecialFns.h"
#include "solver/Traceback.h"
#include "units/NamedConstants.h"
#include "units/UnitsList.h"
#include "core/EquationEditor.h"

namespace kov {

bool RecompileNeeded = false;
bool CompileOnly = false;
int32_t CompilePass = 1;
bool DoLastPass = false;
bool DoLastPresent = false;
bool DoLastOpen = false;
std::vector<std::string> DoLastLines;
bool ArrayDimsUsed = false;
int32_t ImmediateSolveCounter = 0;
bool NewTableCompile = false;
int32_t CheckUnitsState = 1;
std::string DigitSet = "0123456789";
std::vector<std::pair<std::string, int32_t>> IncludeList;
bool CountsTextInErrorText = false;

namespace {

// True while the statement handed to CompileStatement is the remainder of a
// line after a statement separator (its line was counted already).
bool statementFromPending = false;
// The statement came from the Diagram window.
bool statementFromDiagram = false;

std::string TrimLeft(const std::string& s) {
  size_t a = 0;
  while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
  return s.substr(a);
}

bool StartsWith(const std::string& s, const char* w) { return s.rfind(w, 0) == 0; }

// Keeps the segment map of a joined statement in step when its first Cut
// characters are taken away (the remainder after a separator).
void ShiftSegments(int32_t cut) {
  if (Pass.Segments.empty()) return;
  std::vector<TStatementSegment> shifted;
  shifted.push_back({0, StatementTextPos(cut)});
  for (const TStatementSegment& s : Pass.Segments)
    if (s.Offset > cut) shifted.push_back({s.Offset - cut, s.TextPos});
  Pass.Segments = std::move(shifted);
}

void PreprocessStatementAt(std::string& buf, size_t off);

// Makes the remainder after a statement separator the statement being
// compiled: its positions, its segments and its line (already counted).
void TakePending() {
  StatementStartPos = Pass.PendingStart;
  StatementEndPos = Pass.PendingEnd;
  Pass.Segments = Pass.PendingSegments;
  statementFromPending = true;
}

// The upper-case start of the statement at Off (blanks skipped).
std::string LeadOf(const std::string& buf, size_t off) {
  while (off < buf.size() && (buf[off] == ' ' || buf[off] == '\t')) ++off;
  return off < buf.size() ? UpperAscii(buf.substr(off, 16)) : std::string();
}

// The directives that the compile driver itself needs; every other directive
// is reported as not available in this version.
void ProcessDirective(const std::string& text, bool& handled) {
  handled = false;
  if (text.empty() || text[0] != '$') return;
  ProcessComplexDirective(text, handled);  // $COMPLEX, $REAL (compiler/ComplexForms)
  if (handled) return;
  std::string word;
  size_t i = 1;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
  if (word == "DOLAST") {
    DoLastPresent = true;
    DoLastOpen = true;
    DoLastLines.clear();
    handled = true;
    return;
  }
  if (word == "ENDDOLAST") {
    if (!DoLastPresent) {
      PendingHelpContext = 464;
      ErrorCode = msgEndDoLastWithoutDoLast;
      return;
    }
    DoLastOpen = false;
    handled = true;
    return;
  }
  if (word == "UNITSYSTEM") {
    ProcessUnitSystemDirective(text.substr(i));
    handled = true;
    return;
  }
  if (word == "CONSTANT") {
    ProcessConstantDirective(text.substr(i));
    handled = ErrorCode <= 0;
    return;
  }
  if (word == "INCLUDE") {
    ReportNotSupported("$INCLUDE inside an included file or a Diagram statement");
    return;
  }
  // $COMMON in a routine or Module body (compiler/Common).
  if (word == "COMMON" && (CurrentRoutine > 0 || ModuleBeingDefined)) {
    ParseCommonDeclaration(text, handled);
    return;
  }
  ReportNotSupported("The $" + word + " directive");
}

// Headers of routines, Modules, DUPLICATE and END are compiled by later
// versions; until then they are reported instead of failing as equations.
bool RecogniseLaterStatement(const std::string& text) {
  const std::string u = UpperAscii(text);
  auto word = [&](const char* w) {
    const size_t n = std::char_traits<char>::length(w);
    return u.compare(0, n, w) == 0 &&
           (u.size() == n || u[n] == ' ' || u[n] == '(' || u[n] == '\t');
  };
  if (word("FUNCTION") || word("PROCEDURE")) {
    ReportNotSupported("Functions and Procedures");
    return true;
  }
  if (word("MODULE") || word("SUBPROGRAM")) {
    ReportNotSupported("Modules and Subprograms");
    return true;
  }
  // DUPLICATE headers, the statements of an open loop and its END.
  if (CompileDuplicateStatement(text)) return true;
  if (u == "END" || word("END")) {
    ReportNotSupported("The END statement");
    return true;
  }
  return false;
}

// Text file given by $INCLUDE: every line is compiled as if it stood in the
// equations text, with statement positions of the $INCLUDE statement.
void IncludeTextFile(const std::string& name) {
  StatementLineNumber += 1;
  std::ifstream f(name, std::ios::binary);
  if (!f) {
    ShowIOError(2);
    ErrorCode = ErrorCode > 0 ? ErrorCode : msgCancelledByUser;
    return;
  }
  const int32_t startPos = StatementStartPos, endPos = StatementEndPos;
  std::string line;
  bool first = true;
  std::string contents((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  contents = Utf8ToText(contents);
  size_t pos = 0;
  bool hasPendingLine = false;
  std::string pendingLine;
  while (ErrorCode <= 0 && !StopRequested && (pos < contents.size() || Pass.HasPending || hasPendingLine)) {
    IncludedTextActive = true;
    StatementStartPos = startPos;
    StatementEndPos = endPos;
    Pass.Segments.clear();
    std::string statement;
    if (Pass.HasPending) {
      statementFromPending = true;
      PreprocessStatementAt(Pass.Pending, Pass.PendingOffset);
      continue;
    } else if (hasPendingLine) {
      statement = pendingLine;
      hasPendingLine = false;
      statementFromPending = false;
    } else {
      size_t e = contents.find_first_of("\r\n", pos);
      if (e == std::string::npos) e = contents.size();
      line = contents.substr(pos, e - pos);
      pos = e;
      if (pos < contents.size() && contents[pos] == '\r') ++pos;
      if (pos < contents.size() && contents[pos] == '\n') ++pos;
      if (first) {
        first = false;
        if (line.size() >= 6 && line.compare(0, 4, "{$DS") == 0) {
          FileDecimalSeparator = line[4];
          line.erase(0, 6);
          ConvertDecimalSeparators(line);
          pendingLine = line;
          hasPendingLine = !line.empty();
          continue;
        }
        FileDecimalSeparator = DecimalSeparator;
      }
      ConvertDecimalSeparators(line);
      statement = line;
      statementFromPending = false;
    }
    const size_t nul = statement.find('\0');
    if (nul != std::string::npos) statement.resize(nul);
    if (!statement.empty()) PreprocessStatement(statement);
  }
  FileDecimalSeparator = DecimalSeparator;
  IncludedTextActive = false;
  statementFromPending = false;
  StatementStartPos = startPos;
  StatementEndPos = endPos;
}

// $INCLUDE in the equations text. Returns false when the statement loop is
// to end without an error (a missing file the user did not locate).
bool IncludeStatement(const std::string& statement) {
  std::string name = TrimLeft(statement);
  name = name.size() > 9 ? TrimLeft(name.substr(9)) : std::string();
  name = TrimBlanks(name);
  if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
    name = name.substr(1, name.size() - 2);
  else if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  // A relative name with a folder part is looked for along the search
  // folders too (the folder of the document first).
  if (!name.empty() && name[0] != '/' && name.find('/') != std::string::npos &&
      !std::ifstream(name).good()) {
    for (const std::string& dir : SearchDirectories) {
      std::string candidate = dir;
      if (!candidate.empty() && candidate.back() != '/') candidate += '/';
      candidate += name;
      if (std::ifstream(candidate).good()) {
        name = candidate;
        break;
      }
    }
  }
  if (name.empty() || !LocateFile(name)) {
    SetMessageParam(1, name);
    if (BatchMode) {
      // Nobody can locate the file: the text cannot be compiled as written.
      ErrorCode = msgNotFound;
      ShowCompileError();
      StopRequested = true;
      return false;
    }
    const int answer = DisplayMessage(MessageText(msgFileNotFoundBrowse), 6, true);
    if (answer != mrYes) return false;
    const std::string chosen = Services().BrowseForIncludeFile(name);
    if (chosen.empty()) return false;
    name = chosen;
  }
  // LocateFile left the file's folder current: open it from there.
  std::string path = name;
  {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (!ec) {
      const fs::path candidate = here / fs::path(name).filename();
      if (fs::exists(candidate, ec)) path = candidate.string();
    }
  }
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) AddSearchDirectory(path.substr(0, slash + 1));
  IncludeList.emplace_back("$Include " + name, StatementLineNumber + 1);
  std::string ext;
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    ext = UpperAscii(name.substr(dot));
  if (ext == ".KOV") {
    ErrorCode = msgIncludeNeedsText;
    ShowEquationError(ErrorCode, StatementStartPos, StatementEndPos + 1, StatementLineNumber);
    return false;
  }
  if (ext == ".VAR" || ext == ".DLF" || ext == ".DLP" || ext == ".FDL" || ext == ".DLL" ||
      ext == ".LIB" || ext == ".PRF" || ext == ".EMF" || ext == ".UNT") {
    ReportNotSupported("$INCLUDE of a " + ext + " file");
    StatementLineNumber += 1;
    ShowCompileError();
    StopRequested = true;
    return false;
  }
  IncludeTextFile(path);
  return true;
}

void ResetPassState() {
  // Run state of the pass.
  CheckUnitsState = 1;
  DocumentConstants = 0;
  ShowWindowAfterSolve = 0;
  WarningsPending = false;
  if (CurrentTableName.empty()) ClearWarningsAfter(0);  // the warnings window starts empty
  CompileStartTime = UI().TickCount();
  CurrentProblem = MainProblem;
  ResidualsAvailable = false;
  MainProblem->Model.IntegrationCount = 0;
  MainProblem->Model.ProblemEquation = nullptr;
  // Lists rebuilt by every pass (kept while a library loads).
  if (!LoadingLibrary) {
    IncludedTextActive = false;
    IncludeList.clear();
  }
  // Comments, colouring and the translator's digit set.
  Services().SetBusyCursor(true);
  DisposeCommentList();
  GeneratedLabelsAllowed = false;
  for (TFluidRec& f : FluidTable) f.ReferenceState = 0;  // $REFERENCE sets it again
  TrigFunctionUsed = 0;
  DigitSet = "0123456789";
  // The compiling window for interactive passes.
  if (!LoadingLibrary && !BatchMode && !DDEControlled && !DiagramUpdating) {
    Services().CompilingShow();
    Services().CompilingUpdate(0);
  }
  // Reader state; the previous records become the translator's cache.
  StopRequested = false;
  ResetReaderState();
  TEquationRec* previous = MainProblem->Model.EquationList;
  MainProblem->Model.EquationList = nullptr;
  FreeCompiledEquationCache();  // a cache left by a failed pass goes first
  SetCompiledEquationCache(previous, std::move(MainProblem->Model.Equations));
  IterationValuesAvailable = false;
  CurrentRoutine = 0;
  ResetRoutinesForPass();  // routines must be declared again by this text (compiler/Routines)
  ModuleBeingDefined = nullptr;
  DiagramStatementsOpen = false;
  QueuedTexts.clear();
  ResetDuplicateState();
  MainProblem->Work.BlocksDone = 0;
  // Every problem: per-compile counters; unless it is a library problem (or
  // the $DOLAST pass runs), its lists and first-use positions start empty and
  // the main program's values become unset (kept as saved values).
  for (size_t k = 0; k < ProblemList.size(); ++k) {
    TProblemRec* p = ProblemList[k];
    if (!p) continue;
    CurrentProblem = p;
    p->Model.CallSiteCount = 0;
    p->Work.CallCount = 0;
    p->Model.UpdateGuessesFlag = 0;
    p->Model.CallTexts.clear();
    p->Model.CommonVars.clear();
    if (p->Model.Library || DoLastPass) continue;
    if (CompilePass == 1) {
      p->Model.DefinedInText = 0;
      p->Model.Active = 0;
    }
    p->Work.UnknownCount = p->Model.DisplayCount = p->Model.EquationsToSolve = 0;
    for (int v = 1; v <= p->Model.VariableCount; ++v) {
      TVariableRec* r = p->Var(v);
      if (!r) continue;
      r->FirstUse = 0;
      if (r->AutoUnits) {
        r->Units.clear();
        r->AutoUnits = 0;
      }
    }
    if (k == 0 && !CompileForPrint) {
      for (int v = 1; v <= p->Model.VariableCount; ++v) {
        TVariableRec* r = p->Var(v);
        if (!r) continue;
        if (r->Value != UnsetMark) r->SavedValue = r->Value;
        r->Value = UnsetMark;
      }
    }
  }
  // The main program is compiled first.
  ImmediateSolveCounter = 0;
  CurrentProblem = MainProblem;
  MainProblem->Model.Active = 1;
  MainProblem->Model.DefinedInText = 1;
  CurrentEquation = nullptr;
  ErrorCode = 0;
  StatementStartPos = StatementEndPos = StatementLineNumber = 0;
}

// Reads the statements of the equations text, line by line.
void ReadEquationText() {
  TEquationEditor& editor = EquationEditor();
  EquationTextBuffer = editor.Text();
  EquationTextLength = static_cast<int32_t>(EquationTextBuffer.size()) + 1;
  editor.ClearTextStyle(0, -1);
  std::vector<int32_t>& linePos = editor.LinePositions();
  linePos.assign(static_cast<size_t>(editor.LineCount()) + 1, 0);
  const int32_t textEnd = EquationTextLength - 1;

  auto noteLine = [&](int32_t line) {
    if (line < 0 || line >= static_cast<int32_t>(linePos.size())) return;
    linePos[line] = Pass.ReadPos;
    for (int32_t k = line - 1; k >= 0 && linePos[k] < 0; --k) linePos[k] = Pass.ReadPos;
  };

  while ((Pass.ReadPos < textEnd || Pass.HasPending) && ErrorCode <= 0) {
    if (StopRequested) break;
    std::string statement;
    Pass.Segments.clear();
    if (Pass.HasPending) {
      TakePending();
      if (Pass.CommentDepth == 0 && StartsWith(LeadOf(Pass.Pending, Pass.PendingOffset), "$INCLUDE")) {
        statementFromPending = false;
        Pass.HasPending = false;
        if (!IncludeStatement(Pass.Pending.substr(Pass.PendingOffset))) break;
        continue;
      }
      PreprocessStatementAt(Pass.Pending, Pass.PendingOffset);
      continue;
    } else {
      statementFromPending = false;
      bool fromDiagram = false;
      ReadStatement(fromDiagram, statement);
      if (ErrorCode > 0) {
        ShowEquationError(ErrorCode, StatementStartPos, StatementEndPos + 1,
                                 StatementLineNumber);
        break;
      }
      if (statement.empty()) {
        Pass.ReadPos += std::max(Pass.LastBreakLength, 1);
        continue;
      }
      DiagramUpdating = DiagramUpdating && !DiagramStatements.empty();
      StatementStartPos = Pass.ReadPos;
      const int32_t line = editor.LineFromChar(Pass.ReadPos);
      StatementLineNumber = line;
      Pass.ReadPos += static_cast<int32_t>(statement.size()) + Pass.LastBreakLength;
      noteLine(line);
      // "&" continuation: the "&" must be the very last character of the line.
      ContinuationCount = 0;
      while (!statement.empty() && statement.back() == '&' && Pass.ReadPos < textEnd) {
        if (Pass.Segments.empty()) Pass.Segments.push_back({0, StatementStartPos});
        ContinuationCount += 1;
        statement.pop_back();
        StatementLineNumber += 1;
        std::string next;
        const int32_t nextStart = Pass.ReadPos;
        ReadStatement(fromDiagram, next);
        Pass.Segments.push_back({static_cast<int32_t>(statement.size()), nextStart});
        const int32_t nextLine = editor.LineFromChar(nextStart);
        Pass.ReadPos += static_cast<int32_t>(next.size()) + std::max(Pass.LastBreakLength, next.empty() ? 1 : 0);
        noteLine(nextLine);
        statement += next;
      }
      if (!statement.empty() && statement.back() == '&' && Pass.ReadPos >= textEnd)
        statement.pop_back();  // a last line that continues into nothing
      StatementEndPos = StatementTextPos(static_cast<int32_t>(statement.size())) - 1;
    }
    // $INCLUDE is taken here, before any other processing.
    if (Pass.CommentDepth == 0 && StartsWith(LeadOf(statement, 0), "$INCLUDE")) {
      statementFromPending = false;
      if (!IncludeStatement(statement)) break;
      continue;
    }
    PreprocessStatement(statement);
  }
  statementFromPending = false;
  // Statements that the Diagram window contributes, and a remainder left.
  while (ErrorCode <= 0 && !StopRequested && (!DiagramStatements.empty() || Pass.HasPending)) {
    std::string statement;
    if (Pass.HasPending) {
      TakePending();
      PreprocessStatementAt(Pass.Pending, Pass.PendingOffset);
      continue;
    } else {
      DiagramStatementsOpen = CurrentRoutine == 0 && ModuleBeingDefined == nullptr;
      bool fromDiagram = false;
      ReadStatement(fromDiagram, statement);
      if (!fromDiagram) break;
      statementFromDiagram = true;
      StatementStartPos = StatementEndPos = -1;
      Pass.Segments.clear();
      statementFromPending = false;
    }
    PreprocessStatement(statement);
    statementFromDiagram = false;
  }
  statementFromPending = false;
}

// Orders display-list positions First..Last by name: names with the same base
// before "[" by their subscript values, others as upper-case text.
int64_t SubscriptValue(const std::string& name, bool& ok) {
  ok = false;
  const size_t a = name.find('[');
  if (a == std::string::npos) return 0;
  int64_t value = 0;
  std::string digits;
  for (size_t i = a + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ']' || c == ListSeparator || c == ',') {
      bool good = false;
      const int v = ParseInteger(digits, good);
      if (!good) return 0;
      value = value * 10000 + v;
      digits.clear();
      if (c == ']') {
        ok = true;
        return value;
      }
    } else {
      digits += c;
    }
  }
  return 0;
}

}  // namespace

void SortDisplayList(int first, int last) {
  TProblemRec* p = CurrentProblem;
  if (!p || first < 1 || last > p->Model.DisplayCount || first >= last) return;
  struct TKey {
    std::string Upper, Base;
    bool HasIndex = false;
    int64_t Index = 0;
    int16_t Var = 0;
  };
  std::vector<TKey> keys;
  keys.reserve(last - first + 1);
  for (int i = first; i <= last; ++i) {
    TKey k;
    k.Var = p->Model.DisplayList[i];
    const TVariableRec* r = p->Var(k.Var);
    k.Upper = r ? UpperAscii(r->Name) : std::string();
    const size_t b = k.Upper.find('[');
    if (b != std::string::npos) {
      k.Base = k.Upper.substr(0, b);
      k.Index = SubscriptValue(k.Upper, k.HasIndex);
    }
    keys.push_back(std::move(k));
  }
  // Names of one array sort by their subscript values; every other pair by
  // the upper-case text (an array by its base name).
  std::stable_sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) {
    const std::string& x = a.HasIndex ? a.Base : a.Upper;
    const std::string& y = b.HasIndex ? b.Base : b.Upper;
    if (x != y) return x < y;
    if (a.HasIndex != b.HasIndex) return !a.HasIndex;
    if (a.HasIndex && a.Index != b.Index) return a.Index < b.Index;
    return a.Upper < b.Upper;
  });
  for (int i = first; i <= last; ++i) p->Model.DisplayList[i] = keys[i - first].Var;
}

void ClearQueuedTexts() { QueuedTexts.clear(); }

namespace {

void CompileStatementAt(std::string& buf, size_t off);

// The conditional directives come with a later version: every statement is
// compiled. Buf holds the statement from Off on (Buf may be Pass.Pending).
void PreprocessStatementAt(std::string& buf, size_t off) { CompileStatementAt(buf, off); }

// One statement: Buf from Off on, which may go on after a statement
// separator; the rest is kept as the pending remainder without copying it,
// so that a line of many statements is read in linear time.
void CompileStatementAt(std::string& buf, size_t off) {
  const bool fromPending = statementFromPending;
  statementFromPending = false;
  const bool bufIsPending = &buf == &Pass.Pending;
  const std::string lead = LeadOf(buf, off);
  // A comment line.
  if (Pass.CommentDepth == 0 && StartsWith(lead, "//")) {
    if (StatementStartPos >= 0)
      EquationEditor().ColorText(StatementStartPos, StatementEndPos, ckComment);
    Pass.HasPending = false;
    if (!fromPending && !IncludedTextActive) StatementLineNumber += 1;
    return;
  }
  // The $DOLAST block is collected, not compiled.
  if (DoLastPresent && DoLastOpen && ErrorCode <= 0) {
    if (!fromPending && !IncludedTextActive) StatementLineNumber += 1;
    if (StartsWith(lead, "$ENDDOLAST")) {
      DoLastOpen = false;
      if (StatementStartPos >= 0)
        EquationEditor().ColorText(StatementStartPos, StatementEndPos, ckDirective);
    } else if (StartsWith(lead, "$DOLAST")) {
      PendingHelpContext = 464;
      ErrorCode = msgMissingEndDoLast;
      ShowCompileError();
      StopRequested = true;
    } else {
      std::string t = buf.substr(off);
      Pass.CommentOffset = 0;
      StripComments(t);
      if (ErrorCode <= 0 && !TrimBlanks(t).empty()) DoLastLines.push_back(t);
    }
    Pass.HasPending = false;
    return;
  }
  // Statement separator.
  const int p = FindStatementSeparator(buf, off);
  if (!fromPending && !IncludedTextActive) StatementLineNumber += 1;
  std::string text;
  if (p > 0) {
    text.assign(buf, off, p - 1);
    if (!bufIsPending) Pass.Pending = std::move(buf);
    Pass.PendingOffset = off + p;
    Pass.PendingEnd = StatementEndPos;
    if (StatementStartPos >= 0) {
      Pass.PendingStart = StatementTextPos(p);
      std::vector<TStatementSegment> keep = Pass.Segments;
      ShiftSegments(p);
      Pass.PendingSegments = Pass.Segments;
      Pass.Segments = keep;
      StatementEndPos = StatementTextPos(p - 1) - 1;
    } else {
      Pass.PendingStart = StatementStartPos;
      Pass.PendingSegments.clear();
    }
    Pass.HasPending = true;
  } else {
    if (off == 0 && !bufIsPending) text = std::move(buf);
    else text.assign(buf, off, std::string::npos);
    Pass.HasPending = false;
    if (bufIsPending) {
      Pass.Pending.clear();
      Pass.PendingOffset = 0;
    }
  }
  // Control characters and comments.
  BlankControlChars(text);
  // Leading blanks are not part of the statement: its start moves past them,
  // so that an error selects exactly the statement.
  {
    size_t n = 0;
    while (n < text.size() && text[n] == ' ') ++n;
    if (n > 0 && n < text.size()) {
      if (StatementStartPos >= 0) {
        const int32_t newStart = StatementTextPos(static_cast<int32_t>(n));
        ShiftSegments(static_cast<int32_t>(n));
        StatementStartPos = newStart;
      }
      text.erase(0, n);
    }
  }
  Pass.CommentOffset = 0;
  StripComments(text);
  // A statement that begins with a comment starts where its text starts.
  if (Pass.FirstKeptOffset > 0 && StatementStartPos >= 0) {
    const int32_t newStart = StatementTextPos(Pass.FirstKeptOffset);
    ShiftSegments(Pass.FirstKeptOffset);
    StatementStartPos = newStart;
  }
  text = TrimLeft(text);
  if (ErrorCode > 0 || TrimBlanks(text).empty()) {
    if (ErrorCode > 0) {
      ShowCompileError();
      StopRequested = true;
    }
    return;
  }
  // The compiling window shows the line (and may stop the pass).
  Services().CompilingUpdate(StatementLineNumber);
  if (ErrorCode > 0) return;

  TEquationRec* before_eq = CurrentEquation;
  try {
    // Directives.
    bool handled = false;
    ProcessDirective(text, handled);
    if (handled && ErrorCode <= 0 && StatementStartPos >= 0)
      EquationEditor().ColorText(StatementStartPos, StatementEndPos, ckDirective);
    // Headers and blocks of later versions.
    // Routine headers and END, the routine body's block IFs (compiler/Statements).
    if (!handled && ErrorCode <= 0)
      handled = CompileRoutineStatement(text, StatementStartPos, StatementEndPos, StatementLineNumber);
    if (!handled && ErrorCode <= 0) handled = RecogniseLaterStatement(text);
    // The statement translator.
    if (!handled && ErrorCode <= 0) {
      TranslateStatement(text, StatementStartPos, StatementEndPos, StatementLineNumber);
      // Immediate solve of a new one-unknown equation of the main program.
      TEquationRec* e = CurrentEquation;
      if (ErrorCode <= 0 && CurrentRoutine == 0 && ModuleBeingDefined == nullptr && e &&
          e != before_eq && e->Solved == 0 && e->SolveAtOnce == 1 && !IsCtrlDown()) {
        if (statementFromDiagram) {
          e->FrontEnd = 1;
          e->DiagramMarker = 1;
        }
        bool solved = false;
        SolveSingleEquation(e, ImmediateSolveCounter, solved, false);
        CurrentRoutine = 0;
        ModuleBeingDefined = nullptr;
        // A failed immediate solve is left to the full solve, except a Function
        // that ran out of the time limit: it would take as long again in every
        // later statement that calls it and in the solve, so that a text with
        // many such calls never ends. The time limit ends the command here.
        if (ErrorCode != msgTimeLimit) ErrorCode = 0;
      } else if (ErrorCode <= 0 && statementFromDiagram && e && e != before_eq) {
        e->FrontEnd = 1;
        e->DiagramMarker = 1;
      }
      // Complex mode: the imaginary half of the equation (compiler/ComplexForms).
      if (ErrorCode <= 0) SplitComplexEquation(before_eq);
    }
  } catch (const std::bad_alloc&) {
    ErrorCode = msgOutOfMemory;
  } catch (...) {
    ErrorCode = msgCancelledByUser;
    ThrottledBeep();
  }
  // A failed statement of the New Parametric Table check is ignored.
  if (NewTableCompile && ErrorCode == msgTableValueColumn) ErrorCode = 0;
  // Errors: some only ask for a second pass; the others end the pass.
  if (ErrorCode > 0) {
    if (ErrorCode != msgRepeatedParameter &&
        (ErrorCode == msgBadCallStatement || statementFromDiagram || RecompileNeeded) &&
        CompilePass == 1) {
      ErrorCode = 0;
      RecompileNeeded = true;
    } else {
      if (statementFromDiagram) {
        if (ErrorCode != msgTextInErrorText) ErrorText = MessageText(ErrorCode);
        ErrorText = "Diagram input error: " + text + " " + ErrorText;
        ErrorCode = msgTextInErrorText;
        StatementStartPos = StatementEndPos = 0;
      }
      ShowCompileError();
      StopRequested = true;
    }
  }
  Pass.LastStatementStart = StatementStartPos;
}

}  // namespace

void PreprocessStatement(std::string& text) { PreprocessStatementAt(text, 0); }

void CompileStatement(std::string text) { CompileStatementAt(text, 0); }

void CompileText(bool showCounts, bool integralTableSetUp) {
  if (!MainProblem && CompilerHooks().InitProblems) CompilerHooks().InitProblems();
  if (!MainProblem) return;
  ResetPassState();
  TEquationEditor& editor = EquationEditor();
  const int savedSelStart = editor.SelStart(), savedSelLength = editor.SelLength();

  // The statements: the $DOLAST lines, or the Diagram inputs and the text.
  if (DoLastPass) {
    EquationTextBuffer = editor.Text();
    EquationTextLength = static_cast<int32_t>(EquationTextBuffer.size()) + 1;
    std::vector<std::string> lines = DoLastLines;
    for (std::string& line : lines) {
      if (ErrorCode > 0 || StopRequested) break;
      CurrentProblem = MainProblem;
      StatementStartPos = StatementEndPos = -1;
      Pass.Segments.clear();
      PreprocessStatement(line);
      while (Pass.HasPending && ErrorCode <= 0 && !StopRequested) {
        statementFromPending = true;
        StatementStartPos = StatementEndPos = -1;
        PreprocessStatementAt(Pass.Pending, Pass.PendingOffset);
      }
    }
  } else {
    if (!LoadingLibrary) {
      Services().CompileDiagramInputs();
      if (ErrorCode > 0) {
        if (CheckOnly && !showCounts) ErrorCode = 0;
        else DisplayMessage(ErrorCode == msgTextInErrorText ? ErrorText : MessageText(ErrorCode), 0, true);
        SolutionAvailable = false;
        StopRequested = true;
      }
    }
    try {
      ReadEquationText();
    } catch (const std::bad_alloc&) {
      ErrorCode = msgOutOfMemory;
      DisplayMessage(MessageText(msgOutOfMemoryOperation), 0, true);
    }
  }

  CompileEndTime = UI().TickCount();
  // A Module or Subprogram whose END never came (compiler/Modules).
  FinishModuleDefinitions();
  // A Function or Procedure whose END never came (compiler/Routines).
  if (ErrorCode <= 0 && !StopRequested) CheckRoutineClosed();
  // Blocks left open.
  if (ErrorCode <= 0 && DoLastOpen) {
    PendingHelpContext = 464;
    ErrorCode = msgMissingEndDoLast;
    ShowCompileError();
  }
  // A DUPLICATE without its END (the loop records are freed in any case).
  if (ReportUnclosedDuplicate(Pass.LastStatementStart)) ShowCompileError();
  // The line table gets the end of the last statement.
  std::vector<int32_t>& linePos = editor.LinePositions();
  if (!linePos.empty()) {
    const int32_t last = std::min<int32_t>(editor.LineFromChar(StatementEndPos) + 1,
                                           static_cast<int32_t>(linePos.size()) - 1);
    if (last >= 0) linePos[last] = StatementEndPos + 1;
  }
  Services().CompilingHide();
  if (!LoadingLibrary) editor.UpdateEditor2();
  // The selection the user had.
  if (ErrorCode <= 0 && !LoadingLibrary && !StopRequested)
    editor.SetSelection(savedSelStart, savedSelLength);
  if (ErrorCode <= 0) FreeCompiledEquationCache();
  // Unsolved equations have no residual yet.
  if (!CheckOnly)
    for (TEquationRec* e = CurrentProblem->Model.EquationList; e; e = e->Next)
      if (e->Solved == 0) e->Residual = BlankValue;

  // A pass without error ends with the open-comment check, then the counts
  // (check) or the solve.
  if (ErrorCode <= 0 && !StopRequested) {
    if (CompilePass == 1 && RecompileNeeded) {
      EquationTextBuffer.clear();
      return;
    }
    if (Pass.CommentDepth > 0) {
      ErrorCode = msgUnmatchedComment;
      StatementStartPos = Pass.CommentStart;
      StatementEndPos = EquationTextLength - 2;
      StatementLineNumber = editor.LineFromChar(Pass.CommentStart) + 1;
      ShowCompileError();
    } else {
      if (!CheckOnly) SolutionAvailable = true;
      if (CurrentProblem->Model.DisplayCount > 0) SortDisplayList(1, CurrentProblem->Model.DisplayCount);
      bool ok = true;
      if (integralTableSetUp && !DoLastPass) {
        ok = Services().SetUpIntegralTable();
        if (!ok) {
          StatementStartPos = StatementEndPos = 0;
          ShowCompileError();
          SolutionAvailable = false;
        }
      }
      if (ok) {
        if (CheckOnly) {
          if (showCounts) {
            Services().AssignIntegrationSlots(CurrentProblem);
            const std::string text = CompileStatsText(CurrentProblem, 0);
            if (BatchMode) {
              ErrorText = text;
              ErrorCode = msgTextInErrorText;
              CountsTextInErrorText = true;
            } else {
              DisplayMessage(text, 1, false);
            }
          }
        } else if (!LoadingLibrary && ErrorCode <= 0 && (CompilePass == 2 || !RecompileNeeded)) {
          if (CompilerHooks().RunSolve) CompilerHooks().RunSolve();
        }
      }
    }
  }
  EquationTextBuffer.clear();
  if (ErrorCode > 0) {
    SolutionAvailable = false;
    Compiled = false;
  } else {
    Services().SetSolutionCaption("Solution");
    Compiled = true;
  }
  Services().SetBusyCursor(false);
}

void RunDoLastBlock() {
  DoLastPass = true;
  TProblemRec* m = MainProblem;
  CurrentProblem = m;
  for (int i = 1; i <= m->Model.DisplayCount; ++i) {
    TVariableRec* r = m->Var(m->Model.DisplayList[i]);
    if (!r) continue;
    const int16_t old = r->FirstUse;
    r->FirstUse = TableRunNumber > 0 ? -2 : -1;
    if (old > 0) RemoveFromFirstUseList(m->Model.DisplayList[i]);
  }
  m->Model.EquationsToSolve = 0;
  CompilePass = 1;
  RecompileNeeded = false;
  CompileText(false, true);
  DoLastLines.clear();
}

void UpdateArrayDimensions() {
  TProblemRec* m = MainProblem;
  int largest = -32766, smallest = 32766;
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (int i = 1; i <= m->Model.DisplayCount; ++i) {
    TVariableRec* r = m->Var(m->Model.DisplayList[i]);
    if (!r || r->Name.empty() || r->Name[0] == '@' || r->DisplayStyle <= 0) continue;
    const size_t open = r->Name.find('[');
    if (open == std::string::npos) continue;
    size_t close = open + 1;
    while (close < r->Name.size() && r->Name[close] != ']' && r->Name[close] != ListSeparator)
      ++close;
    int index = r->SubscriptWord;
    if (index == -32766) {
      bool ok = false;
      index = ParseInteger(r->Name.substr(open + 1, close - open - 1), ok);
      if (!ok) continue;
      r->SubscriptWord = static_cast<int16_t>(std::clamp(index, -32765, 32767));
    }
    largest = std::max(largest, index);
    smallest = std::min(smallest, index);
    std::string generic = r->Name.substr(0, open + 1) + "i" +
                          (close < r->Name.size() ? r->Name.substr(close) : std::string());
    if (generic.size() > MaxNameLength) generic.resize(MaxNameLength);
    if (seen.insert(UpperAscii(generic)).second) names.push_back(generic);
  }
  if (!names.empty())
    Services().SetArraysTableSize(largest - smallest + 1, static_cast<int32_t>(names.size()));
  RecompileNeeded = true;
}

void CompileAndSolve(bool showCounts, bool integralTableSetUp) {
  if (!MainProblem && CompilerHooks().InitProblems) CompilerHooks().InitProblems();
  if (!MainProblem) return;
  CountsTextInErrorText = false;
  ArrayDimsUsed = false;
  // The one-unknown equations solved while compiling count against the time limit too.
  SolveStartTime = UI().TickCount();
  ClearTraceback();
  ClearRandomValues();
  DoLastPass = DoLastPresent = DoLastOpen = false;
  DoLastLines.clear();
  RecompileNeeded = false;
  CompilePass = 1;
  CompileText(showCounts, integralTableSetUp);
  // The first pass asked for array dimensions: the Arrays table is sized.
  if (ArrayDimsUsed) UpdateArrayDimensions();
  // The second pass, which reports what the first one only noted.
  if (RecompileNeeded && ErrorCode <= 0) {
    ErrorCode = 0;
    for (int v = 1; v <= CurrentProblem->Model.VariableCount; ++v) {
      TVariableRec* r = CurrentProblem->Var(v);
      if (!r) continue;
      r->TableMark = r->FirstUse;
      if (r->FirstUse < 0) r->SavedValue = r->Value;
    }
    CompilePass = 2;
    ClearSolution(2);
    CompileText(showCounts, integralTableSetUp);
  }
  // The $DOLAST block after a successful solve.
  if (DoLastPresent && SolutionAvailable && ErrorCode <= 0 && !CheckOnly && TableRunNumber == 0)
    RunDoLastBlock();
}

void CheckEquations(bool keepSolution) {
  ErrorCode = 0;
  CheckOnly = true;
  if (!keepSolution) CompileOnly = true;
  if (!Compiled || DoLastPresent) {
    const bool doLast = DoLastPresent;
    DoLastPresent = false;
    CompileAndSolve(false, false);
    DoLastPresent = doLast;
  } else {
    keepSolution = false;
  }
  SolutionAvailable = false;
  CurrentProblem = MainProblem;
  if (keepSolution)
    for (int32_t v : Services().ParametricColumnVariables()) NoteVariableUse(v, std::string());
  if (keepSolution && ErrorCode <= 0) {
    Services().SetBusyCursor(true);
    if (!Compiled) SolveSingleEquations(true);
    Compiled = ErrorCode <= 0;
    ErrorCode = 0;
  }
  Services().SetBusyCursor(false);
}

}  // namespace kov
