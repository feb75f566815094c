/*
 * Rewrites calls of external routines inside statement text into a code-word character followed by
 * an operand list. Function calls are rewritten where the name translator meets them. A CALL is
 * first turned by its handler into one ordinary equation per output, and translating that equation
 * leads back to the name translator, which then writes the procedure form. The two halves
 * communicate only through the Expanding fields of Compilation, so these must be set before an
 * equation is translated and the procedure pointer cleared afterwards.
 */
#include "compiler/OutsideTranslate.h"

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/Arrays.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Routines.h"
#include "compiler/Statements.h"
#include "compiler/Translate.h"
#include "core/CodeWords.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/OutsideCalls.h"

namespace kov {

namespace {

// The length test keeps a lone quote from counting as both the opening and the closing one.
bool Quoted(const std::string& s) { return s.size() >= 2 && s.front() == '\'' && s.back() == '\''; }

std::string JoinArgs(const std::vector<std::string>& args) {
  std::string s;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) s += Settings.ListSeparator;
    s += args[i];
  }
  return s;
}

// The text argument (the first argument when quoted, or a string variable)
// leaves Args; the rest are numeric. Returns the operand text of the slot.
std::string TakeTextArgument(std::vector<std::string>& args) {
  // "0" fills the text slot when there is no text, so the slot is present in every call.
  if (args.empty()) return "0";
  const std::string first = TrimBlanks(args.front());
  if (Quoted(first)) {
    args.erase(args.begin());
    // The quotes are cut off and the constant's index is written as decimal digits.
    return std::to_string(AddStringConstant(first.substr(1, first.size() - 2)));
  }
  if (!first.empty() && first.back() == '$') {
    args.erase(args.begin());
    return first;  // its value is a string index
  }
  return "0";
}

// False leaves the name to other translators; true means it was dealt with, including when an
// error stopped the work. A name not directly followed by "(" is declined.
bool TranslateOutsideName(TNameContext& ctx) {
  if (ctx.Delimiter != '(') return false;
  std::string& text = *ctx.Text;
  const int open = ctx.Pos + static_cast<int>(ctx.Name.size());
  // True only while OutsideCallHandler is expanding a CALL of this procedure; the function lookup
  // below is then bypassed.
  if (Compilation.ExpandingProcedure && ctx.UpperName == Compilation.ExpandingProcedure->Name) {
    std::vector<std::string> args;
    int close = 0;
    if (!SplitCallArguments(text, open, args, close)) return true;
    // A call with empty parentheses yields one blank argument, which means no arguments.
    if (args.size() == 1 && TrimBlanks(args[0]).empty()) args.clear();
    Compilation.ArrayRangeAllowed = true;
    // The text has to leave the list before the loop counts values, or it would be counted as a
    // numeric input.
    const std::string textSlot = TakeTextArgument(args);
    int values = 0;
    for (const std::string& a : args) {
      values += CountListArgument(a, nullptr);
      if (Run.ErrorCode > 0) return true;
    }
    std::vector<std::string> ops{textSlot};
    ops.insert(ops.end(), args.begin(), args.end());
    // The count is of values, not of written arguments, and the text slot adds one even when it
    // holds 0. For CALL P('t', a, b : x, y), the second equation gets the operands text index, a,
    // b, 3, 2, serial, 2.
    ops.push_back(std::to_string(values + 1));
    ops.push_back(std::to_string(Compilation.ExpandingOutputs));
    ops.push_back(std::to_string(Compilation.ExpandingProcedure->Serial));
    ops.push_back(std::to_string(Compilation.ExpandingWanted));
    const std::string call =
        std::string(1, static_cast<char>(fwOutsideProcedure)) + "(" + JoinArgs(ops) + ")";
    // Replaces everything from the first letter of the name through the closing parenthesis.
    text = text.substr(0, static_cast<size_t>(ctx.Pos)) + call + text.substr(static_cast<size_t>(close) + 1);
    ctx.NewPos = ctx.Pos - 1;
    return true;
  }
  TExternalFunction* f = FindExternalFunction(ctx.UpperName);
  if (!f) return false;
  // The name is written in the equations window as the library names it.
  AdjustNameCase(ctx.Name, f->Name,
                 Compilation.TranslateTextPos + ctx.Pos + static_cast<int>(ctx.Name.size()) + 4, 3,
                 Compilation.TranslateEndPos);
  std::vector<std::string> args;
  int close = 0;
  if (!SplitCallArguments(text, open, args, close)) return true;
  if (args.size() == 1 && TrimBlanks(args[0]).empty()) args.clear();
  Compilation.ArrayRangeAllowed = true;
  TOwningLink<TCallRecord> head;
  TCallRecord* rec = NewCallRecord(-3, ctx.Name, head);
  if (!rec) return true;
  // Ownership of the record passes on here, before the arguments are counted; rec remains the way
  // to reach it in the loop below.
  AppendFunctionCall(std::move(head));
  if (Run.ErrorCode > 0) return true;
  const std::string textSlot = TakeTextArgument(args);
  int values = 0;
  for (const std::string& a : args) {
    values += CountListArgument(a, rec);
    if (Run.ErrorCode > 0) return true;
  }
  // Here the serial comes first, whereas the procedure form has it near the end. NAME('t', a, b)
  // gives serial, text index, a, b, 3.
  std::vector<std::string> ops{std::to_string(f->Serial), textSlot};
  ops.insert(ops.end(), args.begin(), args.end());
  ops.push_back(std::to_string(values + 1));
  const std::string call =
      std::string(1, static_cast<char>(fwOutsideFunction)) + "(" + JoinArgs(ops) + ")";
  text = text.substr(0, static_cast<size_t>(ctx.Pos)) + call + text.substr(static_cast<size_t>(close) + 1);
  ctx.NewPos = ctx.Pos - 1;
  return true;
}

// The first ":" outside quotes, parentheses and brackets.
size_t OuterColon(const std::string& s) {
  int depth = 0;
  bool quote = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') quote = !quote;
    // Brackets and colons within a quoted text are passed over, so they change neither the depth
    // nor the result.
    if (quote) continue;
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    if (c == ':' && depth == 0) return i;
  }
  return std::string::npos;
}

std::vector<std::string> SplitOuter(const std::string& s) {
  std::vector<std::string> parts;
  std::string cur;
  int depth = 0;
  bool quote = false;
  for (char c : s) {
    if (c == '\'') quote = !quote;
    if (!quote && (c == '(' || c == '[' || c == '{')) ++depth;
    if (!quote && (c == ')' || c == ']' || c == '}')) --depth;
    if (!quote && depth == 0 && c == Settings.ListSeparator) {
      parts.push_back(TrimBlanks(cur));
      cur.clear();
      continue;
    }
    cur += c;
  }
  // Blank text gives no parts at all, but a separator at the end gives a blank last part.
  if (!TrimBlanks(cur).empty() || !parts.empty()) parts.push_back(TrimBlanks(cur));
  return parts;
}

// CALL NAME(inputs : outputs) of an outside procedure (Text after "CALL ").
bool OutsideCallHandler(std::string& text, int32_t startPos, int32_t endPos, int32_t) {
  const std::string t = TrimBlanks(text);
  const size_t open = t.find('(');
  const size_t close = t.rfind(')');
  // False means the statement is not a call of an outside procedure. Once the name is found, each
  // exit returns true, with Run.ErrorCode telling whether it failed.
  if (open == std::string::npos || open == 0) return false;
  const std::string name = TrimBlanks(t.substr(0, open));
  // The name is cut to 30 characters before the key is made; OutsideProcedureCalled must cut it
  // the same way to find the same routine.
  const std::string key = NameKey(name.substr(0, 30));
  TExternalRoutine* r = FindExternalProcedure(key);
  if (!r) return false;
  AdjustNameCase(name, r->Name, startPos + 4, 3, endPos);
  // The last ")" must end the statement, so P(a : x) z is rejected.
  if (close == std::string::npos || close < open || !TrimBlanks(t.substr(close + 1)).empty()) {
    Run.PendingHelpContext = 148;
    Run.ErrorCode = msgBadCallStatement;
    return true;
  }
  const std::string inner = t.substr(open + 1, close - open - 1);
  const size_t colon = OuterColon(inner);
  if (colon == std::string::npos) {
    Run.PendingHelpContext = 148;
    Run.ErrorCode = msgMissingProcedureColon;
    return true;
  }
  const std::string inText = inner.substr(0, colon);
  // A range among the outputs (a[1..3]) stands for its elements, one output
  // each, as the inputs count theirs.
  std::vector<std::string> outs;
  for (const std::string& item : SplitOuter(inner.substr(colon + 1))) {
    const size_t before = outs.size();
    ExpandRange(item, outs);
    if (Run.ErrorCode > 0) return true;
    // An unchanged size shows that the item produced no element.
    if (outs.size() == before) {  // an empty range such as a[3..1]
      Run.PendingHelpContext = 4;
      Run.ErrorCode = msgBadSubscript;
      return true;
    }
  }
  if (outs.empty()) {
    Run.PendingHelpContext = 148;
    Run.ErrorCode = msgBadCallStatement;
    return true;
  }
  Compilation.ExpandingProcedure = r;
  Compilation.ExpandingOutputs = static_cast<int>(outs.size());
  // Stops at the first failing equation but still reaches the clearing of ExpandingProcedure
  // below.
  for (size_t i = 0; i < outs.size() && Run.ErrorCode <= 0; ++i) {
    Compilation.ExpandingWanted = static_cast<int>(i) + 1;
    // For outputs x and y this builds x=P(a, b) and then y=P(a, b); the inputs are repeated as
    // written, and only ExpandingWanted, counted from 1, tells the equations apart.
    std::string stmt = outs[i] + "=" + name + "(" + inText + ")";
    TEquationRec* before = Workspace.CurrentEquation;
    Compilation.CallExpansion = true;
    TranslateRoutineEquation(stmt, true);
    Compilation.CallExpansion = false;
    TEquationRec* e = Workspace.CurrentEquation;
    // The comparison with the earlier record makes sure that only an equation added by this
    // translation is changed, not the one before it.
    if (Run.ErrorCode <= 0 && e && e != before) e->SolveAtOnce = 0;
  }
  // Left set, it would make later uses of the name translate as part of this CALL.
  Compilation.ExpandingProcedure = nullptr;
  // Counts written arguments, with the text included and a range as one: P('t', a[1..3] : x)
  // stores 2, while the operand count in the equation is 4. The output count is taken after ranges
  // are expanded.
  r->InputCount = static_cast<int32_t>(SplitOuter(inText).size());
  r->OutputCount = Compilation.ExpandingOutputs;
  return true;
}

}  // namespace

// Looks only at the part before "(", so a name is returned even if the rest of the call is
// malformed.
std::string OutsideProcedureCalled(const std::string& text) {
  const std::string t = TrimBlanks(text);
  const size_t open = t.find('(');
  if (open == std::string::npos || open == 0) return std::string();
  const std::string key = NameKey(TrimBlanks(t.substr(0, open)).substr(0, 30));
  const TExternalRoutine* r = FindExternalProcedure(key);
  return r ? r->Name : std::string();
}

void InstallOutsideTranslators() {
  // The search before each registration keeps a repeated call from adding a second entry.
  if (std::find(CallTranslators.begin(), CallTranslators.end(), &TranslateOutsideName) ==
      CallTranslators.end()) {
    // After the built-in functions, before the property functions.
    auto at = std::find(CallTranslators.begin(), CallTranslators.end(), &TranslateBuiltinCall);
    // If the built-in translator is not in the list, this one goes to the front.
    CallTranslators.insert(at == CallTranslators.end() ? CallTranslators.begin() : at + 1,
                           &TranslateOutsideName);
  }
  if (std::find(CallHandlers.begin(), CallHandlers.end(), &OutsideCallHandler) == CallHandlers.end())
    CallHandlers.push_back(&OutsideCallHandler);
  InstallOutsideCalls();
}

}  // namespace kov
