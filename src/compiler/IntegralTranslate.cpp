/*
 * Rewrites calls of the integral function and of IntegralValue in the statement text, replacing
 * variable names by their numbers and the function name by its code byte. TranslateIntegralCall
 * picks the translator; both split the call, check its arguments, enter the variable and finish
 * with WriteCall. The integral translator also appends an occurrence record to the current
 * equation and marks the integration variable. Both return true on every path, so a refused call
 * is told from a translated one only by Run.ErrorCode.
 */
#include "compiler/IntegralTranslate.h"

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/BuiltinFunctions.h"
#include "core/CodeWords.h"
#include "core/CompileStats.h"
#include "core/FunctionTable.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

constexpr char SignChar = '\xC0';

// The tokeniser's letters and name characters (EquationRecords).
bool IsLetter(char c) { return IsNameLetter(c); }

// Strips blanks only; a text of blanks becomes empty, which IsVariableName then refuses.
std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

// A variable name: a letter, then name characters, optionally one subscript
// in brackets.
bool IsVariableName(const std::string& s) {
  if (s.empty() || !IsLetter(s[0])) return false;
  size_t i = 1;
  while (i < s.size() && IsNameChar(s[i]) && s[i] != '#') ++i;
  if (i == s.size()) return true;
  // After the name characters only a bracket that runs to the end of the text is accepted. "x[1]"
  // passes, "x[1]+2" fails on its last character and "x[1]+y[2]" on its second opening bracket.
  if (s[i] != '[' || s.back() != ']') return false;
  return s.find('[', i + 1) == std::string::npos;
}

// Adds the variable when it does not exist yet, so calling this changes the problem. The checks
// that can refuse a call on its form come before it.
int VariableNumber(const std::string& name) {
  return FindOrAddVariable(name, Compilation.TranslateTextPos + Compilation.TranslateNamePos,
                           Compilation.TranslateEndPos);
}

// A lower limit that is a number, or a variable fixed by a constant.
bool KnownValue(const std::string& text, Extended& value) {
  std::string t = Trimmed(text);
  // Negative numbers in translated text may carry the translator's sign character, which has to
  // become a plain minus before the number can be read.
  std::replace(t.begin(), t.end(), SignChar, '-');
  bool ok = false;
  value = TextToValue(t, ok);
  if (ok) return true;
  if (!IsVariableName(t)) return false;
  const int v = FindVarIndex(t);
  const TVariableRec* r = v > 0 ? Workspace.CurrentProblem->Var(v) : nullptr;
  // FirstUse -1 marks a variable assigned by a constant. Any other state, or a blank value, means
  // that the limit is not known yet.
  if (!r || r->FirstUse != -1 || r->Value == BlankValue) return false;
  value = r->Value;
  return true;
}

// The variables named in a limit argument (not function names, named
// constants or array elements).
void CollectLimitVariables(const std::string& text, std::vector<int32_t>& into) {
  size_t i = 0;
  while (i < text.size() && Run.ErrorCode <= 0) {
    // A letter that directly follows a name character does not start a name, so the E of a number
    // such as 2E5 is not taken for a variable.
    if (!IsLetter(text[i]) || (i > 0 && IsNameChar(text[i - 1]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && IsNameChar(text[j])) ++j;
    const std::string name = text.substr(i, j - i);
    size_t k = j;
    while (k < text.size() && text[k] == ' ') ++k;
    const char next = k < text.size() ? text[k] : 0;
    // The position moves past the name before the tests below, since their continue would
    // otherwise find the same name again without end.
    i = j;
    // In "a+sin(b)*T[1]" this passes over sin, which is followed by a parenthesis, and T, which is
    // followed by a bracket; a and b are collected. A first byte of 192 or above, the value of
    // SignChar, does not count as a variable either. A variable named twice is listed twice.
    if (next == '(' || next == '[' || name.find('#') != std::string::npos ||
        LookupFunction(UpperAscii(name)) || static_cast<unsigned char>(name[0]) >= 192)
      continue;
    const int v = VariableNumber(name);
    if (v > 0) into.push_back(v);
  }
}

// The call in the statement: the code byte in place of the name, then the
// arguments; the translation goes on at the code byte.
void WriteCall(TNameContext& ctx, int code, const std::vector<std::string>& args, int close) {
  std::string call(1, static_cast<char>(code));
  call += '(';
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) call += Settings.ListSeparator;
    call += args[i];
  }
  call += ')';
  std::string& text = *ctx.Text;
  // Everything from the function name through its closing parenthesis is replaced; the text on
  // both sides is kept. Close refers to the old text, so both parts are cut from it in this one
  // expression.
  text = text.substr(0, static_cast<size_t>(ctx.Pos)) + call + text.substr(static_cast<size_t>(close) + 1);
  // One before the code byte, so that the next character the translation reads is that byte.
  ctx.NewPos = ctx.Pos - 1;
}

// Accepts two arguments (integrand and variable, integrated over the parametric table), four (with
// lower and upper limit) or five. With limits the rewritten call holds the sub-code, integrand,
// variable number, occurrence number, both limits and the fifth argument, or 0 when none was
// given.
bool TranslateIntegral(TNameContext& ctx, const TFunctionRec& f) {
  TEquationRec* e = Workspace.CurrentEquation;
  // A statement inside a routine is refused first, before its arguments are split or a variable is
  // added.
  if (Workspace.CurrentRoutine > 0) {
    Run.PendingHelpContext = f.HelpContext;
    Run.ErrorCode = msgIntegralInRoutine;
    return true;
  }
  // Stepping a complex problem would need the imaginary parts of the
  // integrands and limits, which the integration does not carry.
  if (Compilation.StatementComplexMode ||
      (Workspace.CurrentProblem && Workspace.CurrentProblem->Model.ComplexMode)) {
    SetMessageParam(1, "The integral function");
    Run.PendingHelpContext = f.HelpContext;
    Run.ErrorCode = msgNotForComplex;
    return true;
  }
  std::vector<std::string> args;
  int close = 0;
  if (!SplitCallArguments(*ctx.Text, ctx.Pos + static_cast<int>(ctx.Name.size()), args, close))
    return true;
  const size_t n = args.size();
  if (n != 2 && n != 4 && n != 5) {
    Run.PendingHelpContext = f.HelpContext;
    Run.ErrorCode = msgIntegralArgumentCount;
    return true;
  }
  const std::string name = Trimmed(args[1]);
  // A name ending in "$" is refused as well, although it has the form of a variable name.
  if (!IsVariableName(name) || name.back() == '$') {
    SetMessageParam(1, name.empty() ? std::string("?") : name.substr(0, 1));
    Run.PendingHelpContext = f.HelpContext;
    Run.ErrorCode = msgIllegalVariableName;
    return true;
  }
  CheckVariableName(name);
  if (Run.ErrorCode > 0) return true;
  const int v = VariableNumber(name);
  if (Run.ErrorCode > 0 || v <= 0) return true;
  TVariableRec* r = Workspace.CurrentProblem->Var(v);
  // A variable already assigned by a constant cannot be stepped by the integration. A variable
  // marked -3 by an earlier integral passes, so several integrals may share one.
  if (r->FirstUse == -1) {
    SetMessageParam(1, r->Name);
    Run.ErrorCode = msgIntegrationVariableAssigned;
    return true;
  }
  if (!e) {
    Run.ErrorCode = msgStackError;
    return true;
  }
  // The occurrence, numbered after the equation's earlier ones.
  TOwned<TIntegralObj> made = MakeOwnedOrNull<TIntegralObj>();
  if (!made) {
    Run.ErrorCode = msgOutOfMemory;
    return true;
  }
  TIntegralObj* o = made.get();
  o->Init();
  o->Variable = v;
  // Walks to the end of the equation's list, so link ends at the empty place where the new record
  // is hung. The first occurrence gets FirstIntegralNumber and each later one the number of its
  // predecessor plus 1; that number is also written into the call and ties it to its record.
  TOwningLink<TIntegralObj>* link = &e->More().Integrals;
  int32_t number = FirstIntegralNumber;
  while (*link) {
    number = (*link)->Number + 1;
    link = &(*link)->Next;
  }
  o->Number = number;
  *link = std::move(made);

  std::vector<std::string> out = {std::to_string(igIntegral), args[0], std::to_string(v),
                                  std::to_string(number)};
  if (n == 2) {
    // The two-argument form takes its steps from the parametric table, so it is limited to the
    // main problem and needs that table or a table run in progress.
    if (Workspace.CurrentProblem != Workspace.MainProblem || Compilation.ModuleBeingDefined) {
      Run.ErrorCode = msgTableIntegralInModule;
      return true;
    }
    if (!Tables.TableForms[tkParametric] && Run.TableRunNumber <= 0) {
      SetMessageParam(1, "Integral");
      Run.ErrorCode = msgTableIntegralNeedsColumn;
      return true;
    }
    o->TableBased = 1;
  } else {
    Extended low = 0;
    // A lower limit known at this point becomes the guess of the integration variable; otherwise
    // its present guess stays.
    if (KnownValue(args[2], low)) r->Guess = low;
    // The variable must leave the first-use list while FirstUse still holds its positive value,
    // because the next line overwrites it with the mark of an integration variable.
    if (r->FirstUse > 0) RemoveFromFirstUseList(v);
    r->FirstUse = -3;
    // Variables named in either limit are recorded with this occurrence and are created if they do
    // not exist yet.
    CollectLimitVariables(args[2], o->LimitVariables);
    CollectLimitVariables(args[3], o->LimitVariables);
    if (Run.ErrorCode > 0) return true;
    out.push_back(args[2]);
    out.push_back(args[3]);
    out.push_back(n == 5 ? args[4] : std::string("0"));
  }
  // Always translated again: the records of the integration variable are
  // made by the translation.
  MarkEquationVolatile(e);
  e->SolveAtOnce = 0;
  WriteCall(ctx, fwIntegral, out, close);
  return true;
}

// Rewrites the call to the shared two-argument code with its sub-code, the first argument
// unchanged and the number of the variable. Unlike the integral itself it adds no occurrence
// record and leaves FirstUse alone.
bool TranslateIntegralValue(TNameContext& ctx, const TFunctionRec& f) {
  std::vector<std::string> args;
  int close = 0;
  if (!SplitCallArguments(*ctx.Text, ctx.Pos + static_cast<int>(ctx.Name.size()), args, close))
    return true;
  // The name stays empty unless there are exactly two arguments, so args[1] is never read from a
  // shorter list.
  const std::string name = args.size() == 2 ? Trimmed(args[1]) : std::string();
  if (args.size() != 2 || !IsVariableName(name)) {
    SetMessageParam(1, "IntegralValue");
    Run.PendingHelpContext = f.HelpContext;
    Run.ErrorCode = msgIncorrectFunctionFormat;
    return true;
  }
  // Refused here, as the evaluator would, before the name adds a variable
  // that only makes the problem look underspecified.
  if (Compilation.StatementComplexMode ||
      (Workspace.CurrentProblem && Workspace.CurrentProblem->Model.ComplexMode)) {
    SetMessageParam(1, "INTEGRALVALUE");
    Run.PendingHelpContext = f.HelpContext;
    Run.ErrorCode = msgNotForComplex;
    return true;
  }
  const int v = VariableNumber(name);
  if (Run.ErrorCode > 0 || v <= 0) return true;
  if (Workspace.CurrentEquation) Workspace.CurrentEquation->SolveAtOnce = 0;
  WriteCall(ctx, fwTwoArgumentFamily, {std::to_string(tsIntegralValue), args[0], std::to_string(v)},
            close);
  return true;
}

}  // namespace

// The two-argument code is shared by several functions, so the sub-code must match too; fwIntegral
// is enough by itself.
bool IsIntegralFunction(const TFunctionRec& f) {
  return f.Code == fwIntegral || (f.Code == fwTwoArgumentFamily && f.SubCode == tsIntegralValue);
}

// Expects a function that IsIntegralFunction accepts: whatever is not fwIntegral is handled as
// IntegralValue without a further test.
bool TranslateIntegralCall(TNameContext& ctx, const TFunctionRec& f) {
  if (f.Code == fwIntegral) return TranslateIntegral(ctx, f);
  return TranslateIntegralValue(ctx, f);
}

}  // namespace kov
