#include "compiler/Statements.h"

#include <cctype>

#include "compiler/Arrays.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/OutsideTranslate.h"
#include "compiler/Routines.h"
#include "compiler/StatementReader.h"
#include "compiler/Translate.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/EquationError.h"

namespace kov {

TStatementSink StatementSink = nullptr;
static TStateRegistration statementSinkEntry{StateHooks("StatementSink", "compiler/Statements.h", slCompiler, StatementSink, 3)};

std::vector<TStatementHandler> HeaderHandlers;
std::vector<TStatementHandler> LateHandlers;
std::vector<TCallHandler> CallHandlers;
// The compiler's statement handlers and name translators, as the start-up
// wires them (the translators' files add theirs as parts).
static TStateRegistration compilerHandlersEntry{
    StateHookSet("CompilerHandlers", "compiler/Statements.h", slCompiler, 4, HeaderHandlers, LateHandlers,
                 CallHandlers)};

namespace {

std::string TrimLeft(const std::string& s) {
  size_t a = 0;
  while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
  return s.substr(a);
}

constexpr char ComparisonChar = static_cast<char>(fwRelation);
constexpr char PropertyEqualMark = '\x02';

}  // namespace

void ReportNotSupported(const std::string& what) {
  Run.ErrorCode = msgTextInErrorText;
  Run.ErrorText = what + " cannot be compiled by this version of the program.";
}

void ResetProceduralState() {
  Compilation.RepeatCounter = 0;
  Compilation.RepeatStack.clear();
  Compilation.IfBlockCounter = 0;
  Compilation.IfBlockStack.clear();
  Compilation.PendingIfTargets = nullptr;
  Compilation.LastIfHasElse = false;
  Compilation.LastIfCondition = nullptr;
}

// ---- Records of a routine body ------------------------------------------------------------

void TranslateRoutineEquation(std::string& text, bool generated) {
  if (Workspace.CurrentRoutine <= 0) {
    TranslateEquation(text, Compilation.RecordStatementStart, Compilation.RecordStatementEnd,
                      Compilation.RecordStatementLine, generated);
    return;
  }
  TRoutineRec* r = Routine(Workspace.CurrentRoutine);
  TEquationRec* before = Workspace.CurrentEquation;
  // Records of the main program's previous compile never stand in for a
  // routine statement (their operands are variables, not locals).
  TEquationRec* cache = Compilation.CompiledEquationCache;
  Compilation.CompiledEquationCache = nullptr;
  TranslateEquation(text, Compilation.RecordStatementStart, Compilation.RecordStatementEnd,
                    Compilation.RecordStatementLine, generated);
  Compilation.CompiledEquationCache = cache;
  TEquationRec* e = Workspace.CurrentEquation;
  if (!r || !e || e == before) return;
  if (!r->FirstStatement) {
    // The first record of the body was linked into the problem's chain: it
    // moves to the routine, and the next records follow it there.
    TProblemRec* p = Workspace.CurrentProblem;
    if (Compilation.PreviousEquation) Compilation.PreviousEquation->Next = e->Next;
    else if (p && p->Model.EquationList == e) p->Model.EquationList = e->Next;
    e->Next = nullptr;
    if (p) p->Model.ProblemEquation = Compilation.PreviousEquation;
    r->FirstStatement = e;
  }
  r->Statements.push_back(TakeEquationRecord(e));
  if (e->Code.size() >= 2 && e->Code[0] == cwLocal && e->Code[1] == 0) r->ResultAssigned = 1;
}

void LinkPendingIfTargets(TEquationRec*& targets) {
  if (!targets) return;
  if (Run.ErrorCode <= 0 && Workspace.CurrentEquation && Workspace.CurrentEquation != targets) {
    if (!Compilation.LastIfHasElse) targets->More().IfElse = Workspace.CurrentEquation;
    if (targets->IfThen() && targets->IfThen() != Workspace.CurrentEquation)
      targets->IfThen()->Next = Workspace.CurrentEquation;
  }
  targets = nullptr;
}

// ---- Conditions ------------------------------------------------------------------------------

std::string WrapCondition(const std::string& condition) {
  std::string c = "(" + condition;
  if (condition.find_first_of("=<>") == std::string::npos) c += "=1";
  return c + ")";
}

namespace {

// Replaces the operator at Pos by the list separator and wraps its operands
// into a call of the comparison function with Code ("n" + separator).
void InsertComparison(std::string& text, size_t pos, const std::string& code, bool logical) {
  // A second relation in the same operand: "a<b<c".
  for (size_t k = pos + 1; k < text.size() && text[k] != ')'; ++k) {
    if (text[k] == '<' || text[k] == '>') {
      SetMessageParam(1, std::string(1, text[k]));
      SetMessageParam(2, text);
      Run.ErrorText = MessageText(msgIfSyntax) + "  " + MessageText(msgIllegalCharacter);
      Run.ErrorCode = msgTextInErrorText;
      return;
    }
  }
  text[pos] = Settings.ListSeparator;
  int depth = 0;
  size_t open = std::string::npos;
  for (size_t k = pos; k-- > 0;) {
    if (text[k] == ')') ++depth;
    else if (text[k] == '(') {
      if (--depth < 0) {
        open = k;
        break;
      }
    }
  }
  if (open == std::string::npos) {
    Run.PendingHelpContext = 176;
    Run.ErrorCode = msgBadBooleanOperator;
    return;
  }
  if (logical) {
    // The right operand ends at the parenthesis that closes its group.
    int d = 0;
    size_t k = pos + 1;
    bool closed = false;
    for (; k < text.size(); ++k) {
      if (text[k] == '(') ++d;
      else if (text[k] == ')') {
        if (--d == 0) {
          text.insert(k + 1, ")");
          closed = true;
          break;
        }
        if (d < 0) {
          text.insert(k, ")");
          closed = true;
          break;
        }
      }
    }
    if (!closed) text += ")";
  }
  if (open >= 2 && text[open - 1] == ComparisonChar) open -= 2;
  text.insert(open + 1, code);
  text.insert(open, 1, ComparisonChar);
  if (logical) text.insert(open, "(");
}

}  // namespace

void RewriteCondition(std::string& text, bool negate) {
  auto replaceAll = [&](const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  replaceAll("=<", "<=");
  replaceAll("=>", ">=");
  struct TRel {
    const char* Op;
    int IfCode, NotCode;
  };
  static const TRel rels[] = {{"<=", 3, 2}, {">=", 4, 1}, {"<>", 6, 5}, {"<", 1, 4},
                              {">", 2, 3},  {"=", 5, 6},  {" AND ", 7, 8}, {" OR ", 8, 7}};
  for (int guard = 0; guard < 10000 && Run.ErrorCode <= 0; ++guard) {
    bool found = false;
    for (const TRel& rel : rels) {
      const std::string op = rel.Op;
      const bool word = op[0] == ' ';
      size_t at = word ? UpperAscii(text).find(op) : text.find(op);
      if (op == "=") {
        // An "=" that names a property-function argument ("P=p1") is kept.
        while (at != std::string::npos) {
          std::string head;
          for (size_t k = 0; k <= at; ++k)
            if (text[k] != ' ') head += text[k];
          const size_t n = head.size();
          const bool property =
              n >= 8 && n >= 3 &&
              std::string("BDHPRSTUVWX").find(UpperChar(head[n - 2])) != std::string::npos &&
              head[n - 3] == Settings.ListSeparator;
          if (!property) break;
          text[at] = PropertyEqualMark;
          at = text.find('=', at + 1);
        }
      }
      if (at == std::string::npos) continue;
      found = true;
      const int code = negate ? rel.NotCode : rel.IfCode;
      const std::string codeText = std::to_string(code) + Settings.ListSeparator;
      if (word) {
        // The word goes, the blanks around it stay.
        text.erase(at + 1, op.size() - 2);
        InsertComparison(text, at, codeText, true);
      } else {
        if (op.size() == 2) text[at + 1] = ' ';
        InsertComparison(text, at, codeText, false);
      }
      break;
    }
    if (!found) break;
  }
  for (char& c : text)
    if (c == PropertyEqualMark) c = '=';
  if (Run.ErrorCode <= 0) text += "=0";
}

// ---- Procedural statements ----------------------------------------------------------------

namespace {

// REPEAT becomes the label of the loop's top; UNTIL c becomes
// "IFNOT c THEN GOTO top". Text after REPEAT on the same statement is kept
// as a statement of its own (it would otherwise be lost without a word).
void RewriteRepeatUntil(std::string& text) {
  const std::string up = UpperAscii(text);
  if (up.compare(0, 6, "REPEAT") == 0 &&
      (up.size() == 6 || up[6] == ' ' || up[6] == '\t' || up[6] == '{')) {
    // The tops of REPEAT loops are labelled 32001, 32002, ... below the label
    // of RETURN (32766): more loops than that in one routine are reported
    // instead of making labels that mean something else.
    if (32000 + Compilation.RepeatCounter + 1 >= ReturnLabel) {
      Run.ErrorText = "This routine has more than " + std::to_string(ReturnLabel - 32001) +
                      " REPEAT loops.  Split it into smaller routines.";
      Run.ErrorCode = msgTextInErrorText;
      return;
    }
    Compilation.RepeatCounter += 1;
    Compilation.RepeatStack.push_back(Compilation.RepeatCounter);
    std::string rest = TrimBlanks(text.substr(6));
    text =
        std::to_string(32000 + Compilation.RepeatCounter) + ":" + (rest.empty() ? "" : " " + rest);
    return;
  }
  if (up.compare(0, 5, "UNTIL") == 0 && (up.size() == 5 || up[5] == ' ' || up[5] == '(')) {
    if (Compilation.RepeatStack.empty()) {
      Run.PendingHelpContext = 177;
      Run.ErrorCode = msgUnbalancedRepeat;
      return;
    }
    const int32_t n = Compilation.RepeatStack.back();
    Compilation.RepeatStack.pop_back();
    text = "IFNOT " + text.substr(5) + " THEN GOTO " + std::to_string(32000 + n);
  }
}

void TranslateIfStatement(std::string& text);

// "n: statement": the label becomes a record of its own.
void SplitStatementLabel(std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return;
  if (colon + 1 < text.size() && text[colon + 1] == '=') return;
  bool digit = false;
  for (size_t k = 0; k < colon; ++k) {
    if (text[k] >= '0' && text[k] <= '9') digit = true;
    else if (text[k] != ' ') return;
  }
  if (!digit) return;
  std::string label = text.substr(0, colon + 1);
  std::string rest = TrimLeft(text.substr(colon + 1));
  // Generated labels (REPEAT tops) lie above the range typed by users.
  bool generatedLabel = false;
  {
    std::string digits;
    for (char c : label)
      if (c >= '0' && c <= '9') digits += c;
    const long v = digits.size() <= 9 ? std::stol(digits) : 0;
    generatedLabel = v > 32000 && v <= 32000 + Compilation.RepeatCounter;
  }
  const bool saved = Compilation.GeneratedLabelsAllowed;
  if (generatedLabel) Compilation.GeneratedLabelsAllowed = true;
  TranslateIfStatement(label);
  Compilation.GeneratedLabelsAllowed = saved;
  text = rest;
}

// PRINT 'file' [/A] items  ->  print@ := print(append, 'file', items)
void RewritePrint(std::string& text) {
  std::string up = UpperAscii(text);
  if (up.compare(0, 5, "PRINT") != 0 || up.size() < 6 || (up[5] != ' ' && up[5] != '/')) return;
  int append = 0;
  // The option stands before or right after the file name: "/a" inside a
  // quoted name is part of a folder's name ('/tmp/a/out.txt'), and x/a among
  // the values is a division.
  auto optionAt = [&](size_t k) {
    return k + 1 < up.size() && up[k] == '/' && up[k + 1] == 'A' &&
           (k + 2 == up.size() || up[k + 2] == ' ' || up[k + 2] == '\'' ||
            up[k + 2] == Settings.ListSeparator);
  };
  auto skipBlanks = [&](size_t k) {
    while (k < up.size() && up[k] == ' ') ++k;
    return k;
  };
  size_t slashA = std::string::npos;
  size_t k = skipBlanks(5);
  if (optionAt(k)) {
    slashA = k;
  } else if (k < up.size()) {
    if (up[k] == '\'') {
      const size_t close = up.find('\'', k + 1);
      k = close == std::string::npos ? up.size() : close + 1;
    } else {
      while (k < up.size() && up[k] != ' ' && up[k] != '/' && up[k] != Settings.ListSeparator) ++k;
    }
    k = skipBlanks(k);
    if (optionAt(k)) slashA = k;
  }
  if (slashA != std::string::npos) {
    append = 1;
    text.erase(slashA, 2);
  }
  std::string rest = TrimLeft(text.substr(5));
  bool quoted = false;
  size_t end = std::string::npos;
  for (size_t k = 0; k < rest.size(); ++k) {
    if (rest[k] == '\'') quoted = !quoted;
    if (!quoted && (rest[k] == ' ' || rest[k] == Settings.ListSeparator)) {
      end = k;
      break;
    }
  }
  if (end == std::string::npos) {
    Run.ErrorCode = quoted ? msgMissingQuoteOrSyntax : msgSyntaxError;
    return;
  }
  const std::string file = rest.substr(0, end);
  std::string items = TrimLeft(rest.substr(end));
  if (!items.empty() && items[0] == Settings.ListSeparator) items = TrimLeft(items.substr(1));
  if (TrimBlanks(items).empty()) {
    Run.ErrorCode = msgSyntaxError;
    return;
  }
  const char s = Settings.ListSeparator;
  text = "print@:=print(" + std::to_string(append) + s + file + s + items + ")";
}

// IF c THEN s1 [ELSE s2] on one line, IFNOT likewise; other statements are
// translated as equations and complete the pending IF.
void TranslateIfStatement(std::string& text) {
  const std::string up = UpperAscii(text);
  size_t condStart = 0;
  bool negate = false;
  if (up.compare(0, 5, "IFNOT") == 0 && up.size() > 5 && (up[5] == ' ' || up[5] == '(')) {
    condStart = 5;
    negate = true;
  } else if (up.compare(0, 2, "IF") == 0 && up.size() > 2 && (up[2] == ' ' || up[2] == '(')) {
    condStart = 2;
  } else {
    TranslateRoutineEquation(text, false);
    LinkPendingIfTargets(Compilation.PendingIfTargets);
    return;
  }
  const size_t thenAt = up.find("THEN ", condStart);
  if (thenAt == std::string::npos || thenAt == 0 || (up[thenAt - 1] != ' ' && up[thenAt - 1] != ')')) {
    Run.ErrorCode = msgMissingThen;
    return;
  }
  TEquationRec* previous = Compilation.PendingIfTargets;
  Compilation.PendingIfTargets = nullptr;
  std::string cond = WrapCondition(text.substr(condStart, thenAt - condStart));
  RewriteCondition(cond, negate);
  if (Run.ErrorCode > 0) return;
  TEquationRec* before = Workspace.CurrentEquation;
  TranslateRoutineEquation(cond, true);
  if (Run.ErrorCode > 0) return;
  TEquationRec* ifRec = Workspace.CurrentEquation;
  if (!ifRec || ifRec == before) {
    Run.ErrorCode = msgIfSyntax;
    return;
  }
  Compilation.LastIfCondition = ifRec;
  {
    // The previous IF's branches continue at this condition.
    const bool hadElse = Compilation.LastIfHasElse;
    LinkPendingIfTargets(previous);
    Compilation.LastIfHasElse = hadElse;
  }
  ifRec->More().IfTargets = 1;
  ifRec->More().IfThen = ifRec->More().IfElse = nullptr;
  Compilation.PendingIfTargets = ifRec;
  const std::string rest = text.substr(thenAt + 5);
  const size_t elseAt = UpperAscii(rest).find(" ELSE ");
  std::string thenPart = elseAt == std::string::npos ? rest : rest.substr(0, elseAt);
  std::string elsePart = elseAt == std::string::npos ? std::string() : rest.substr(elseAt + 6);
  Compilation.LastIfHasElse = elseAt != std::string::npos;
  TEquationRec* mark = Workspace.CurrentEquation;
  TranslateRoutineEquation(thenPart, false);
  if (Run.ErrorCode > 0) return;
  if (Workspace.CurrentEquation != mark) ifRec->More().IfThen = Workspace.CurrentEquation;
  if (Compilation.LastIfHasElse) {
    mark = Workspace.CurrentEquation;
    TranslateRoutineEquation(elsePart, false);
    if (Run.ErrorCode > 0) return;
    if (Workspace.CurrentEquation != mark) ifRec->More().IfElse = Workspace.CurrentEquation;
  }
  if (ifRec->IfThen()) ifRec->IfThen()->Next = nullptr;
}

}  // namespace

void LowerIfBlock(std::string& text, bool& handled) {
  handled = false;
  const bool savedAllowed = Compilation.GeneratedLabelsAllowed;
  Compilation.GeneratedLabelsAllowed = true;
  std::string w = TrimBlanks(text);
  bool opened = false;
  auto translate = [&](std::string t) {
    if (Run.ErrorCode > 0) return;
    TranslateStatement(t, Compilation.RecordStatementStart, Compilation.RecordStatementEnd,
                       Compilation.RecordStatementLine);
  };
  // A label in front of an IF, ELSE or ENDIF is a statement of its own, so
  // that "10: IF c THEN" opens a block like any other IF.
  {
    const size_t colon = w.find(':');
    bool digits = colon != std::string::npos && colon > 0 && (colon + 1 >= w.size() || w[colon + 1] != '=');
    for (size_t k = 0; digits && k < colon; ++k)
      if (!(w[k] >= '0' && w[k] <= '9') && w[k] != ' ') digits = false;
    if (digits) {
      const std::string rest = TrimBlanks(w.substr(colon + 1));
      const std::string ur = UpperAscii(rest);
      const bool control = ur.compare(0, 2, "IF") == 0 || ur.compare(0, 4, "ELSE") == 0 ||
                           ur.compare(0, 5, "ENDIF") == 0;
      if (control) {
        Compilation.GeneratedLabelsAllowed = savedAllowed;  // a label typed by the user
        translate(w.substr(0, colon + 1));
        Compilation.GeneratedLabelsAllowed = true;
        w = rest;
        text = rest;
      }
    }
  }
  std::string up = UpperAscii(w);
  auto label = [](int32_t n) { return std::to_string(n) + ":"; };
  if (up.compare(0, 2, "IF") == 0) {
    int depth = 0;
    for (char c : w) {
      if (c == '(') ++depth;
      else if (c == ')') --depth;
    }
    if (depth != 0) {
      Run.ErrorCode = msgUnmatchedParentheses;
      Compilation.GeneratedLabelsAllowed = savedAllowed;
      handled = true;
      return;
    }
    const bool isIf = up.size() > 2 && (up[2] == ' ' || up[2] == '(');
    const bool isIfNot = up.compare(0, 5, "IFNOT") == 0;
    if (isIf || isIfNot) {
      // The IF blocks of a routine are labelled 30003, 30004, ... below the
      // REPEAT labels (32001 on): more blocks than that are reported instead
      // of making labels that clash.
      if (30002 + 2 * (Compilation.IfBlockCounter + 1) > 32000) {
        Run.ErrorText = "This routine has more than " + std::to_string((32000 - 30002) / 2) +
                        " IF statements.  Split it into smaller routines.";
        Run.ErrorCode = msgTextInErrorText;
        Compilation.GeneratedLabelsAllowed = savedAllowed;
        handled = true;
        return;
      }
      const int32_t k = ++Compilation.IfBlockCounter;
      Compilation.IfBlockStack.push_back({k, false});
      size_t thenAt = up.find(" THEN");
      if (thenAt == std::string::npos && up.find(")THEN") != std::string::npos) thenAt = up.find(")THEN");
      if (thenAt == std::string::npos ||
          (thenAt + 5 < up.size() && up[thenAt + 5] != ' ' && up[thenAt + 5] != '{')) {
        Run.ErrorCode = msgMissingThen;
        Compilation.GeneratedLabelsAllowed = false;
        handled = true;
        return;
      }
      std::string head = w.substr(0, thenAt + 5) + " GOTO " + std::to_string(30001 + 2 * k);
      if (isIfNot) head.erase(2, 3);        // IFNOT c  -> IF c
      else head.insert(2, "NOT");           // IF c     -> IFNOT c
      translate(head);
      w = TrimBlanks(thenAt + 5 < w.size() ? w.substr(thenAt + 5) : std::string());
      opened = true;
    }
  }
  if (Run.ErrorCode > 0) {
    Compilation.GeneratedLabelsAllowed = false;
    handled = true;
    return;
  }
  // ELSE of the innermost open block.
  size_t elseAt = std::string::npos;
  if (!Compilation.IfBlockStack.empty()) {
    const std::string uw = UpperAscii(w);
    bool quoted = false;
    for (size_t i = 0; i + 4 <= uw.size(); ++i) {
      if (uw[i] == '\'') quoted = !quoted;
      if (quoted || uw.compare(i, 4, "ELSE") != 0) continue;
      const bool startOk = i == 0 || uw[i - 1] == ' ';
      const bool endOk = i + 4 == uw.size() || uw[i + 4] == ' ';
      if (startOk && endOk) {
        elseAt = i;
        break;
      }
    }
  }
  if (elseAt != std::string::npos) {
    TIfBlockRec& top = Compilation.IfBlockStack.back();
    top.HasElse = true;
    const int32_t k = top.BlockNumber;
    const std::string before = TrimBlanks(w.substr(0, elseAt));
    if (!before.empty()) translate(before);
    translate("GOTO " + std::to_string(30002 + 2 * k));
    translate(label(30001 + 2 * k));
    w = TrimBlanks(w.substr(elseAt + 4));
    if (!w.empty()) {
      translate(w);
      w = "ENDIF";
    }
  } else if (opened && !w.empty()) {
    const int32_t k = Compilation.IfBlockStack.back().BlockNumber;
    translate(w);
    translate(label(30001 + 2 * k));
    Compilation.IfBlockStack.pop_back();
    w.clear();
    handled = true;
  }
  const std::string uw = UpperAscii(w);
  if (!Compilation.IfBlockStack.empty() && uw.compare(0, 5, "ENDIF") == 0 &&
      (uw.size() == 5 || uw[5] == ' ')) {
    const TIfBlockRec top = Compilation.IfBlockStack.back();
    translate(label(30001 + 2 * top.BlockNumber + (top.HasElse ? 1 : 0)));
    Compilation.IfBlockStack.pop_back();
    handled = true;
    w.clear();
  }
  Compilation.GeneratedLabelsAllowed = false;
  if (w.empty() || Run.ErrorCode > 0) handled = true;
}

// ---- The dispatch ----------------------------------------------------------------------------

bool CompileRoutineStatement(std::string& text, int32_t startPos, int32_t endPos, int32_t lineNo) {
  InstallRoutineSupport();
  Compilation.RecordStatementStart = startPos;
  Compilation.RecordStatementEnd = endPos;
  Compilation.RecordStatementLine = lineNo;
  bool handled = false;
  CompileProcedureStatement(text, handled, startPos, endPos);
  if (handled || Run.ErrorCode > 0) return true;
  for (TStatementHandler h : HeaderHandlers) {
    if (h(text, startPos, endPos)) return true;
    if (Run.ErrorCode > 0) return true;
  }
  CompileFunctionStatement(text, handled, startPos, endPos);
  if (handled || Run.ErrorCode > 0) return true;
  if (Workspace.CurrentRoutine > 0) {
    LowerIfBlock(text, handled);
    if (handled || Run.ErrorCode > 0) return true;
  }
  for (TStatementHandler h : LateHandlers) {
    if (h(text, startPos, endPos)) return true;
    if (Run.ErrorCode > 0) return true;
  }
  return false;
}

void TranslateStatement(std::string& text, int32_t startPos, int32_t endPos, int32_t lineNo) {
  if (StatementSink) {
    StatementSink(text, startPos, endPos, lineNo);
    return;
  }
  InstallRoutineSupport();
  // A statement of the main program, a Module or a Subprogram is compiled in
  // the number mode its problem has now ($COMPLEX).
  if (Workspace.CurrentRoutine < 1 && Workspace.CurrentProblem) {
    const auto set = Compilation.ComplexModeSetThisPass.find(Workspace.CurrentProblem->Model.ProblemNumber);
    if (set != Compilation.ComplexModeSetThisPass.end()) set->second.StatementsSince = true;
  }
  // A range X[a..b] expands only inside the calls of this statement that allow it.
  Compilation.ArrayRangeAllowed = false;
  Compilation.CallExpansion = false;
  Compilation.StringOutputCall = false;
  Compilation.RecordStatementStart = startPos;
  Compilation.RecordStatementEnd = endPos;
  Compilation.RecordStatementLine = lineNo;
  size_t a = 0;
  while (a < text.size() && text[a] == ' ') ++a;
  if (a > 0) text.erase(0, a);
  if (text.size() >= 5 && text[4] == ' ' && UpperChar(text[0]) == 'C' && UpperChar(text[1]) == 'A' &&
      UpperChar(text[2]) == 'L' && UpperChar(text[3]) == 'L') {
    std::string rest = text.substr(5);
    const uint8_t complex =
        Workspace.CurrentProblem ? Workspace.CurrentProblem->Model.ComplexMode : 0;
    // A Procedure computes with real numbers, but its arguments in a complex
    // equation set are complex variables: each output gets a record for its
    // real part and one for its imaginary part, which a real routine leaves
    // 0 (TranslateProcedureCall), and an input whose imaginary part is not 0
    // is refused when the call runs.
    bool taken = TranslateProcedureCall(rest, startPos, endPos, lineNo);
    // An outside procedure is compiled for real numbers and has no way to
    // say that it received or gave an imaginary part: refused by name rather
    // than left to an equation count that cannot add up.
    if (!taken && Run.ErrorCode <= 0 && complex && Workspace.CurrentRoutine == 0) {
      const std::string outside = OutsideProcedureCalled(rest);
      if (!outside.empty()) {
        SetMessageParam(1, "Outside procedure " + outside + " is");
        Run.ErrorCode = msgNotForComplex;
        return;
      }
    }
    if (Workspace.CurrentProblem) Workspace.CurrentProblem->Model.ComplexMode = 0;
    for (size_t k = 0; !taken && Run.ErrorCode <= 0 && k < CallHandlers.size(); ++k)
      taken = CallHandlers[k](rest, startPos, endPos, lineNo);
    if (Workspace.CurrentProblem) Workspace.CurrentProblem->Model.ComplexMode = complex;
    if (!taken && Run.ErrorCode <= 0) {
      // No Procedure, Module, Subprogram or outside procedure of that name
      // (or no argument list at all).
      Run.PendingHelpContext = 148;
      Run.ErrorCode = msgBadCallStatement;
    }
    return;
  }
  if (Workspace.CurrentRoutine < 1) {
    TranslateEquation(text, startPos, endPos, lineNo, false);
    return;
  }
  RewriteRepeatUntil(text);
  if (Run.ErrorCode > 0) return;
  SplitStatementLabel(text);
  if (Run.ErrorCode > 0 || TrimBlanks(text).empty()) return;
  RewritePrint(text);
  if (Run.ErrorCode > 0 || TrimBlanks(text).empty()) return;
  TranslateIfStatement(text);
}

std::unique_ptr<TEquationRec> CompileDetached(const std::string& text) {
  TEquationRec* current = Workspace.CurrentEquation;
  const bool recompile = Compilation.RecompileNeeded, dims = Compilation.ArrayDimsUsed;
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  Workspace.CurrentRoutine = 0;
  Run.ErrorCode = 0;
  Compilation.DetachedCompile = true;
  // A subscript is read as in the equations, from the values known now.
  Compilation.SubscriptsFromValues = true;
  std::string copy = text;
  TranslateStatement(copy, -1, -1, -1);
  Compilation.DetachedCompile = false;
  Compilation.SubscriptsFromValues = false;
  std::unique_ptr<TEquationRec> e;
  if (Compilation.DetachedEquation && Compilation.DetachedEquation != current) {
    if (Run.ErrorCode <= 0) e = TakeDetachedEquation();
    else FreeDetachedEquation();
  }
  Compilation.RecompileNeeded = recompile;
  Compilation.ArrayDimsUsed = dims;
  Compilation.QueuedTexts.clear();
  Workspace.CurrentEquation = current;
  return e;
}

}  // namespace kov
