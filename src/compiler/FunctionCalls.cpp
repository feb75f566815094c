#include "compiler/FunctionCalls.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "compiler/Arrays.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/CompilerHooks.h"
#include "compiler/Duplicate.h"
#include "compiler/EquationRecords.h"
#include "compiler/IntegralTranslate.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/BuiltinFunctions.h"
#include "core/FluidTable.h"
#include "core/FunctionTable.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "properties/FluidFactory.h"
#include "properties/Fluid.h"
#include "solver/ComplexEval.h"
#include "solver/Evaluate.h"
#include "solver/PropDispatch.h"
#include "solver/SolveState.h"
#include "units/NamedConstants.h"
#include "units/UnitsList.h"
#include "core/StateRegistry.h"

namespace kov {

TTableCallTranslator TableCallTranslator = nullptr;
static TStatePartRegistration tableCallTranslatorPart{
    StateHookSet("CompilerHandlers", "", slCompiler, 0, TableCallTranslator)};

namespace {

constexpr char SignChar = '\xC0';
constexpr char NextTextChar = '\xC2';  // 194
constexpr char SumEndChar = '\xC5';    // 197

// A SUM or PRODUCT over more terms than this is refused: every term becomes
// code words of the equation.
constexpr int MaxSumTerms = 100000;

bool IsLetter(char c) { return IsNameLetter(c); }

std::string Join(const std::vector<std::string>& args) {
  std::string r;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) r += Settings.ListSeparator;
    r += args[i];
  }
  return r;
}

// The letter-case rewrite of a function name in the equations window.
void AdjustFunctionName(const TNameContext& ctx, const std::string& canonical, int kind) {
  AdjustNameCase(ctx.Name, canonical,
                 Compilation.TranslateTextPos + ctx.Pos + static_cast<int>(ctx.Name.size()) + 4,
                 kind, Compilation.TranslateEndPos);
}

// Writes the rewritten call into the statement: the code byte in place of the
// name, the sub-code (when above 0) as first argument, then the arguments; the
// translation goes on at the code byte.
void WriteCall(TNameContext& ctx, int code, int32_t subCode, const std::vector<std::string>& args,
               int close) {
  if (RefusedForNumberMode(code, subCode)) return;
  std::string& text = *ctx.Text;
  std::string call(1, static_cast<char>(code));
  call += '(';
  if (subCode > 0) {
    call += std::to_string(subCode);
    call += Settings.ListSeparator;
  }
  call += Join(args);
  call += ')';
  text = text.substr(0, static_cast<size_t>(ctx.Pos)) + call + text.substr(static_cast<size_t>(close) + 1);
  ctx.NewPos = ctx.Pos - 1;
}

void WrongArgumentCount(const TFunctionRec& f, const std::string& countText) {
  SetMessageParam(1, LowerCase1252(f.Name));
  SetMessageParam(2, countText);
  Run.PendingHelpContext = f.HelpContext;
  Run.ErrorCode = msgArgumentCount;
}

bool IsQuoted(const std::string& s) {
  return s.size() >= 2 && s.front() == '\'' && s.back() == '\'';
}

std::string Unquote(const std::string& s) {
  return IsQuoted(s) ? s.substr(1, s.size() - 2) : s;
}

bool EndsWithDollar(const std::string& s) { return !s.empty() && s.back() == '$'; }

bool IsStringVariableName(const std::string& s) {
  return EndsWithDollar(s) || s.find("$[") != std::string::npos;
}

// A plain name: a letter followed by name characters (a subscript allowed).
bool IsPlainName(const std::string& s) {
  if (s.empty() || !IsLetter(s[0])) return false;
  const std::string& delims = NameDelimiterSet();
  int depth = 0;
  for (char c : s) {
    if (c == '[') ++depth;
    else if (c == ']') --depth;
    else if (depth == 0 && (delims.find(c) != std::string::npos || c == '\'' || c == SignChar))
      return false;
  }
  return depth == 0;
}

// ---- Bounds of SUM and PRODUCT -----------------------------------------------------

// The bound of a SUM or PRODUCT: the same integer expressions as the bounds of
// DUPLICATE; false with ErrorCode set (227 names the function).
bool EvaluateSumBound(const std::string& text, const std::string& functionName, int help,
                      int32_t& out) {
  if (Run.ErrorCode > 0) return false;
  const int32_t v = EvaluateLoopBound(text);
  if (Run.ErrorCode <= 0) {
    out = v;
    return true;
  }
  if (Run.ErrorCode == msgLimitNotKnown) {
    SetMessageParam(1, functionName);
    Run.PendingHelpContext = help;
  }
  return false;
}

// Text with every whole-word occurrence of Word replaced by With.
std::string ReplaceWholeWord(const std::string& text, const std::string& word,
                             const std::string& with, bool negative) {
  const std::string& delims = TokenDelimiterSet();
  std::string out;
  const std::string up = NameKey(text);
  const std::string upWord = NameKey(word);
  size_t i = 0;
  int brackets = 0;
  while (i < text.size()) {
    if (IsWordAt(upWord, up, static_cast<int>(i), delims)) {
      // A negative value is put in parentheses (-2^2 would be -(2^2)),
      // except in a subscript, which takes a bare sign but no parentheses.
      if (negative && brackets == 0)
        out += "(" + with + ")";
      else
        out += with;
      i += word.size();
    } else {
      if (text[i] == '[') ++brackets;
      else if (text[i] == ']') --brackets;
      out += text[i++];
    }
  }
  return out;
}

bool ContainsCall(const std::string& upperText, const char* name) {
  const std::string n = std::string(name) + "(";
  const std::string& delims = TokenDelimiterSet();
  for (size_t k = upperText.find(n); k != std::string::npos; k = upperText.find(n, k + 1))
    if (k == 0 || delims.find(upperText[k - 1]) != std::string::npos) return true;
  return false;
}

bool HasOperatorOutsideBrackets(const std::string& s) {
  int depth = 0;
  for (char c : s) {
    if (c == '[') ++depth;
    else if (c == ']') --depth;
    else if (depth == 0 && (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == SignChar))
      return true;
  }
  return false;
}

// The list form of SUM/PRODUCT and the functions with a variable argument
// list (code 233): a list-call record, ranges expanded, the count of values
// appended as last argument.
void TranslateListCall(TNameContext& ctx, const TFunctionRec& f, int32_t subCode,
                       std::vector<std::string>& args, int close) {
  TOwningLink<TCallRecord> head;
  TCallRecord* rec = NewCallRecord(-3, ctx.Name, head);
  if (!rec) return;
  AppendListCall(std::move(head));
  if (Run.ErrorCode > 0) return;
  Compilation.ArrayRangeAllowed = true;
  int total = 0;
  for (const std::string& a : args) {
    total += CountListArgument(a, rec);
    if (Run.ErrorCode > 0) return;
  }
  args.push_back(std::to_string(total));
  AdjustFunctionName(ctx, f.Name, 1);
  WriteCall(ctx, fwListFunction, subCode, args, close);
}

// SUM(expression, i=low, high) and PRODUCT(...), or their list forms.
void TranslateSumProduct(TNameContext& ctx, const TFunctionRec& f, std::vector<std::string>& args,
                         int close) {
  const bool isSum = f.Code == fwSumStart;
  const std::string functionName = isSum ? "SUM" : "PRODUCT";
  const int help = isSum ? 122 : 116;
  const size_t eq = args.size() >= 2 ? args[1].find('=') : std::string::npos;
  if (eq == std::string::npos) {
    // The list form: SUM(X[1..5]) or SUM(a, b, c).
    for (const std::string& a : args)
      if (HasOperatorOutsideBrackets(a)) {
        SetMessageParam(1, functionName);
        Run.PendingHelpContext = help;
        Run.ErrorCode = msgRangeWithExpression;
        return;
      }
    TranslateListCall(ctx, f, isSum ? 4 : 5, args, close);
    return;
  }
  if (args.size() != 3) {
    WrongArgumentCount(f, "3");
    return;
  }
  const std::string expression = args[0];
  const std::string index = args[1].substr(0, eq);
  const std::string lowText = args[1].substr(eq + 1);
  const std::string highText = args[2];
  if (!IsPlainName(index) || index.find('[') != std::string::npos) {
    SetMessageParam(1, functionName);
    Run.PendingHelpContext = help;
    Run.ErrorCode = msgLimitNotKnown;
    return;
  }
  if (IsDuplicateIndex(index)) {  // a SUM may not take an enclosing loop's index
    SetMessageParam(1, index);
    SetMessageParam(2, index);
    SetMessageParam(3, functionName + " function");
    Run.PendingHelpContext = 102;
    Run.ErrorCode = msgDuplicateIndexInUse;
    return;
  }
  const std::string upperExpr = UpperAscii(expression);
  if (ContainsCall(upperExpr, "SUM") || ContainsCall(upperExpr, "PRODUCT")) {
    SetMessageParam(1, functionName);
    Run.PendingHelpContext = help;
    Run.ErrorCode = msgNestedSumProduct;
    return;
  }
  int32_t low = 1, high = 2;
  if (Compilation.DetachedCompile) {
    low = 1;
    if (Solving.ImmediateEvaluation && !EvaluateSumBound(highText, functionName, help, high))
      return;
    if (!Solving.ImmediateEvaluation) high = 2;
  } else {
    if (!EvaluateSumBound(lowText, functionName, help, low)) return;
    if (!EvaluateSumBound(highText, functionName, help, high)) return;
  }
  if (low > high) {
    Run.PendingHelpContext = help;
    Run.ErrorCode = msgSumLimitsReversed;
    return;
  }
  if (static_cast<int64_t>(high) - low + 1 > MaxSumTerms) {
    Run.ErrorText = "The " + functionName + " function in this equation has more than " +
                    std::to_string(MaxSumTerms) + " terms.  Use a smaller range.";
    Run.PendingHelpContext = help;
    Run.ErrorCode = msgTextInErrorText;
    return;
  }

  // The sum record, and bounds given by name make the equation volatile.
  if (Workspace.CurrentEquation) {
    TOwned<TSumRecord> made = MakeOwnedOrNull<TSumRecord>();
    TSumRecord* rec = made.get();
    if (!rec) {
      Run.ErrorCode = msgOutOfMemory;
      return;
    }
    rec->Expression = expression;
    rec->IndexName = index;
    rec->Low = low;
    rec->High = high;
    auto typed = [](const std::string& text) {
      std::string t;
      for (char c : text)
        if (c != ' ' && c != '\t') t += c;
      return t;
    };
    rec->LowText = typed(lowText);
    rec->HighText = typed(highText);
    rec->LowerIndexName = LowerCase1252(index);
    TOwningLink<TSumRecord>* link = &Workspace.CurrentEquation->More().SumRecords;
    while (*link) link = &(*link)->Next;
    *link = std::move(made);
    bool named = false;
    for (const std::string* b : {&lowText, &highText}) {
      if (b->empty() || !IsLetter((*b)[0])) continue;
      named = true;
      if (IsPlainName(*b)) {
        const int32_t value = b == &lowText ? low : high;
        std::string& stored = Workspace.CurrentEquation->Text;
        std::string upStored = NameKey(stored);
        const std::string upName = NameKey(*b);
        for (size_t k = upStored.find(upName); k != std::string::npos;
             k = upStored.find(upName, k + 1)) {
          if (IsWordAt(upName, upStored, static_cast<int>(k), WrittenNameDelimiterSet())) {
            const std::string v = std::to_string(value);
            stored.replace(k, b->size(), v);
            upStored = NameKey(stored);
            k += v.size() - 1;
          }
        }
      }
    }
    if (named) MarkEquationVolatile(Workspace.CurrentEquation);
  }

  // One queued text per term, read after the code byte and "(".
  const char op = isSum ? '+' : '*';
  std::deque<std::string> terms;
  for (int64_t k = low; k <= high; ++k) {
    const bool negative = k < 0;
    std::string value = std::to_string(negative ? -k : k);
    if (negative) value.insert(value.begin(), SignChar);
    std::string term = "(" + ReplaceWholeWord(expression, index, value, negative) + ")";
    if (k < high) {
      term += op;
      term += NextTextChar;
    } else {
      term += Settings.ListSeparator;
      term += SumEndChar;
      term += SumEndChar;
      term += ")";
      term += ctx.Text->substr(static_cast<size_t>(close) + 1);
    }
    terms.push_back(std::move(term));
  }
  Compilation.QueuedTexts.insert(Compilation.QueuedTexts.begin(), terms.begin(), terms.end());
  AdjustFunctionName(ctx, f.Name, 1);
  std::string& text = *ctx.Text;
  text = text.substr(0, static_cast<size_t>(ctx.Pos)) + static_cast<char>(f.Code) + "(" + NextTextChar;
  ctx.NewPos = ctx.Pos - 1;
}

// A units or temperature-scale argument of CONVERT and CONVERTTEMP: a text
// becomes 24002 + its string index; a string variable whose value is already
// fixed the same with its value; another string variable stays as written.
// Known tells whether the text is known now (Units receives it).
std::string UnitsArgument(const std::string& written, bool& known, std::string& units) {
  known = false;
  // Blanks inside CONVERT's parentheses arrive as 183 (kept for units texts
  // such as 'ft lbf'); around a name they are only spacing.
  const size_t first = written.find_first_not_of(" \xB7");
  const size_t last = written.find_last_not_of(" \xB7");
  const std::string arg = first == std::string::npos ? std::string() : written.substr(first, last - first + 1);
  if (IsStringVariableName(arg) && !IsQuoted(arg)) {
    const int n = FindVarIndex(arg);
    const TVariableRec* r = Workspace.CurrentProblem ? Workspace.CurrentProblem->Var(n) : nullptr;
    if (r && r->FirstUse < 0 && r->Value != BlankValue) {
      const int index = static_cast<int>(RoundHalfEvenToLong(r->Value));
      units = GetStringConstant(index);
      known = true;
      return std::to_string(UnitsTextBase + index);
    }
    return arg;
  }
  std::string text = Unquote(arg);
  for (char& c : text)
    if (c == SignChar) c = '-';
  units = text;
  known = true;
  return std::to_string(UnitsTextBase + AddStringConstant(text));
}

void TranslateConvert(const TFunctionRec& f, std::vector<std::string>& args) {
  if (args.size() != 2) {
    Run.PendingHelpContext = 181;
    Run.ErrorCode = msgConvertArguments;
    return;
  }
  for (std::string& a : args)
    if (a == "$") a = "'$'";
  bool knownFrom = false, knownTo = false;
  std::string from, to;
  const std::string a = UnitsArgument(args[0], knownFrom, from);
  const std::string b = UnitsArgument(args[1], knownTo, to);
  Extended factor = ConvertFactorPending;
  if (knownFrom && knownTo) {
    std::string factorText;
    factor = 1;
    UnitConversionFactor(from, to, factor, factorText);
    if (Run.ErrorCode > 0) {
      if (Run.PendingHelpContext == 0) Run.PendingHelpContext = f.HelpContext;
      return;
    }
  }
  args = {ArgumentNumberText(factor), a, b};
}

void TranslateConvertTemp(std::vector<std::string>& args) {
  if (args.size() != 3) {
    Run.PendingHelpContext = 323;
    Run.ErrorCode = msgConvertTempArguments;
    return;
  }
  for (int k = 0; k < 2; ++k) {
    if (args[static_cast<size_t>(k)].empty()) {
      Run.ErrorCode = msgSyntaxErrorShort;
      return;
    }
    bool known = false;
    std::string scale;
    args[static_cast<size_t>(k)] = UnitsArgument(args[static_cast<size_t>(k)], known, scale);
  }
}

void TranslateUnitSystem(std::vector<std::string>& args) {
  const std::string& a = args[0];
  if (a.empty() || a.front() != '\'') {
    Run.PendingHelpContext = 128;
    Run.ErrorCode = msgBadUnitSystemArgument;
    return;
  }
  if (a.size() < 2 || a.back() != '\'') {
    Run.PendingHelpContext = 128;
    Run.ErrorCode = msgMissingQuote;
    return;
  }
  const std::string inner = UpperAscii(TrimText(Unquote(a)));
  const std::string prefix = inner.substr(0, 2);
  for (int k = 1; k <= UnitSystemKeywordCount; ++k) {
    if (!prefix.empty() && prefix == Program.UnitSystemKeywords[k]) {
      args[0] = std::to_string(k);
      return;
    }
  }
  Run.PendingHelpContext = 128;
  Run.ErrorCode = msgBadUnitSystemArgument;
}

// UNITSOF$(x) and UNCERTAINTYOF(x): the argument must be a name.
bool VariableNumberArgument(const std::string& arg, int& number) {
  if (!IsPlainName(arg) || EndsWithDollar(arg)) {
    Run.ErrorCode = msgSyntaxErrorShort;
    return false;
  }
  number = FindOrAddVariable(arg, Compilation.TranslateTextPos + Compilation.TranslateNamePos,
                             Compilation.TranslateEndPos);
  if (Run.ErrorCode > 0) return false;
  if (number <= 0) {
    Run.ErrorCode = msgStackError;
    return false;
  }
  return true;
}

// The first argument of ERROR and WARNING: the string index of a quoted text
// (cut out of the arguments), -1 for a lone string expression, else 0.
void TranslateErrorCall(const TFunctionRec& f, std::vector<std::string>& args, bool statementHasDollar) {
  if (args.size() > 2) {
    WrongArgumentCount(f, "1 or 2");
    return;
  }
  std::string first;
  if (IsQuoted(args[0])) {
    first = std::to_string(AddStringConstant(Unquote(args[0])));
    args.erase(args.begin());
  } else if (args.size() == 1 && statementHasDollar) {
    first = std::string(1, SignChar) + "1";
  } else {
    first = "0";
  }
  args.insert(args.begin(), first);
  // The value is always there, so that the evaluator finds three operands;
  // a call without one passes the blank value, which a placeholder does not show.
  if (args.size() == 1) args.push_back(ArgumentNumberText(BlankValue));
}

}  // namespace

// ---- Public helpers -------------------------------------------------------------------

std::string ArgumentNumberText(long double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.21Lg", std::fabs(value));
  std::string s = buf;
  if (Settings.DecimalSeparator != '.')
    for (char& c : s)
      if (c == '.') c = Settings.DecimalSeparator;
  if (value < 0) s.insert(s.begin(), SignChar);
  return s;
}

bool SplitCallArguments(const std::string& text, int open, std::vector<std::string>& args,
                        int& close) {
  args.clear();
  int depth = 0, bracket = 0;
  std::string cur;
  for (int i = open; i < static_cast<int>(text.size()); ++i) {
    const char c = text[static_cast<size_t>(i)];
    if (c == '\'') {
      const size_t j = text.find('\'', static_cast<size_t>(i) + 1);
      if (j == std::string::npos) {
        Run.ErrorCode = msgMissingQuoteOrSyntax;
        return false;
      }
      cur += text.substr(static_cast<size_t>(i), j - static_cast<size_t>(i) + 1);
      i = static_cast<int>(j);
      continue;
    }
    if (c == '(') {
      if (++depth > 1) cur += c;
      continue;
    }
    if (c == ')') {
      if (--depth == 0) {
        if (bracket != 0) {
          Run.ErrorCode = msgUnmatchedSubscriptBrackets;
          return false;
        }
        args.push_back(cur);
        close = i;
        return true;
      }
      cur += c;
      continue;
    }
    if (c == '[') ++bracket;
    if (c == ']') --bracket;
    if (c == Settings.ListSeparator && depth == 1 && bracket == 0) {
      args.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  Run.ErrorCode = msgUnmatchedParentheses;
  return false;
}

int CountListArgument(const std::string& arg, TCallRecord* record) {
  // Counted in 64 bits and held to the size of the variable table: a range
  // such as X[1..100000000] is reported, not expanded word by word (nor
  // allowed to overflow when brackets multiply).
  int64_t count = 1;
  // Each bracket of the argument that holds a range multiplies the count.
  for (size_t open = arg.find('['); open != std::string::npos; open = arg.find('[', open + 1)) {
    const size_t shut = arg.find(']', open);
    if (shut == std::string::npos) break;
    const std::string inside = arg.substr(open + 1, shut - open - 1);
    size_t partStart = 0;
    while (partStart <= inside.size()) {
      size_t partEnd = inside.find(Settings.ListSeparator, partStart);
      if (partEnd == std::string::npos) partEnd = inside.size();
      const std::string part = inside.substr(partStart, partEnd - partStart);
      const size_t dots = part.find("..");
      if (dots != std::string::npos) {
        const int low = EvaluateSubscript(part, 0, static_cast<int>(dots));
        if (Run.ErrorCode > 0) return 0;
        const int high = EvaluateSubscript(part, static_cast<int>(dots) + 2, static_cast<int>(part.size()));
        if (Run.ErrorCode > 0) return 0;
        if (high < low) {  // an empty range would leave the count wrong
          Run.ErrorCode = msgBadSubscript;
          return 0;
        }
        count *= static_cast<int64_t>(high) - low + 1;
        if (count > MaxVariablesLimit) {
          SetMessageParam(1, std::to_string(MaxVariablesLimit));
          Run.ErrorCode = msgTooManyVariables;
          return 0;
        }
      }
      partStart = partEnd + 1;
    }
    open = shut;
  }
  if (record) {
    AddCallArgument(record, 0);
    for (int k = 1; k < count && Run.ErrorCode <= 0; ++k) AddCallArgument(record, -1);
  }
  return static_cast<int>(count);
}

// ---- The built-in function table ------------------------------------------------------

bool StatementRunsComplex() {
  if (Workspace.CurrentRoutine > 0) return false;
  // A CALL statement's arguments are read with the problem's flag cleared for
  // a moment; the statement's own mode stays in StatementComplexMode.
  return Compilation.StatementComplexMode ||
         (Workspace.CurrentProblem && Workspace.CurrentProblem->Model.ComplexMode);
}

bool RefusedForNumberMode(int32_t code, int32_t subCode) {
  // A Function's or Procedure's statement runs only when it is called, and
  // then in real numbers: the evaluator's 262 for it is left to that call.
  if (Workspace.CurrentRoutine > 0) return false;
  // An expression read apart from the program (a macro's, the calculator's,
  // a lookup column's formula) is judged where it is used.
  if (Compilation.DetachedCompile) return false;
  if (StatementRunsComplex()) {
    const std::string name = ComplexRefusalName(code, subCode);
    if (name.empty()) return false;
    SetMessageParam(1, name);
    Run.PendingHelpContext = 0;
    Run.ErrorCode = msgNotForComplex;
    return true;
  }
  if (!ComplexOnlyFunction(code)) return false;
  Run.PendingHelpContext = code == fwComplexFunction ? 207 : 0;
  Run.ErrorCode = msgComplexModeOnly;
  return true;
}


bool TranslateBuiltinCall(TNameContext& ctx) {
  const bool isPi = ctx.UpperName == "PI";
  if (ctx.Delimiter != '(' && !isPi) return false;
  const TFunctionRec* f = LookupFunction(ctx.UpperName);
  if (!f) return false;
  const TCallForm form = f->Builtin->Form;
  if (form == TCallForm::Constant) {
    AdjustFunctionName(ctx, f->Name, 1);
    AddConstant("", f->Value);
    return true;
  }
  if (form == TCallForm::Elsewhere) return false;  // the special names
  if (form == TCallForm::TableCall) {
    if (IsIntegralFunction(*f)) return TranslateIntegralCall(ctx, *f);
    if (TableCallTranslator) return TableCallTranslator(ctx, *f);
    Run.ErrorText = "The function " + ctx.Name + " cannot be used in equations in this version.";
    Run.PendingHelpContext = f->HelpContext;
    Run.ErrorCode = msgTextInErrorText;
    return true;
  }

  std::string& text = *ctx.Text;
  const int open = ctx.Pos + static_cast<int>(ctx.Name.size());
  std::vector<std::string> args;
  int close = 0;
  if (!SplitCallArguments(text, open, args, close)) return true;
  const int n = static_cast<int>(args.size());
  int32_t subCode = f->SubCode;
  const int code = f->Code;

  switch (form) {
    case TCallForm::IndexRange:
      TranslateSumProduct(ctx, *f, args, close);
      return true;
    case TCallForm::ValueList:
      TranslateListCall(ctx, *f, subCode, args, close);
      return true;
    case TCallForm::ArrayElement:
      // The array's name in quotes, then its subscripts: a number in place
      // of the name would name no element the user could recognise.
      if (n < 2) {
        WrongArgumentCount(*f, "2 or more");
        return true;
      }
      if (!IsQuoted(TrimText(args[0]))) {
        Run.ErrorText = "The first argument of " + ctx.Name +
                        " is the name of an array in single quotes, as in " + ctx.Name + "('X', i).";
        Run.ErrorCode = msgTextInErrorText;
        return true;
      }
      args.push_back(std::to_string(n));
      break;
    case TCallForm::MessageCall:
      TranslateErrorCall(*f, args, text.find('$') != std::string::npos);
      break;
    case TCallForm::UnitsPair:
      TranslateConvert(*f, args);
      break;
    case TCallForm::UnitSystemKeyword:
      if (n != 1) {
        WrongArgumentCount(*f, "1");
        return true;
      }
      TranslateUnitSystem(args);
      break;
    case TCallForm::ScalesAndValue:
      TranslateConvertTemp(args);
      break;
    case TCallForm::OptionalSeed:
      if (n == 2) args.push_back(std::to_string(NoRandomSeed));
      else if (n != 3) {
        WrongArgumentCount(*f, "2 or 3");
        return true;
      }
      MarkEquationVolatile(Workspace.CurrentEquation);
      break;
    default:
      if (f->ArgCount > 0 && n != f->ArgCount) {
        WrongArgumentCount(*f, std::to_string(f->ArgCount));
        return true;
      }
      if (form == TCallForm::VariableNumber) {  // UNITSOF$
        int v = 0;
        if (!VariableNumberArgument(args[0], v)) return true;
        args[0] = std::to_string(v);
      } else if (form == TCallForm::VariableAndNumber) {  // UNCERTAINTYOF
        // Refused here, as the evaluator would, before the name adds a
        // variable that only makes the problem look underspecified.
        if (Compilation.StatementComplexMode ||
            (Workspace.CurrentProblem && Workspace.CurrentProblem->Model.ComplexMode)) {
          SetMessageParam(1, "UNCERTAINTYOF");
          Run.PendingHelpContext = f->HelpContext;
          Run.ErrorCode = msgNotForComplex;
          return true;
        }
        int v = 0;
        const std::string name = args[0];
        if (!VariableNumberArgument(name, v)) return true;
        args = {name, std::to_string(v)};
      }
      break;
  }
  if (Run.ErrorCode > 0) return true;
  AdjustFunctionName(ctx, f->Name, 1);
  WriteCall(ctx, code, subCode, args, close);
  return true;
}

// ---- Property functions ---------------------------------------------------------------

namespace {

// The evaluator serves property calls with the equation's objects in the
// order in which it meets their code words, and a call nested in another's
// arguments is evaluated before it. So a new call's object goes in front of
// the calls whose parentheses still enclose it (they are translated first but
// evaluated after it); anything else is appended. A call's closing
// parenthesis is remembered by the length of the text after it, which the
// rewriting of the calls inside it does not change.

void ChainPropertyObject(TEquationRec& eq, TOwned<TFluid> made, const std::string& text, int pos, int close) {
  TFluid* obj = made.get();
  if (&eq != Compilation.OpenPropertyCallsOwner || !eq.FluidObjects()) {
    Compilation.OpenPropertyCalls.clear();
    Compilation.OpenPropertyCallsOwner = &eq;
  }
  const size_t at = static_cast<size_t>(pos);
  // Calls whose ")" lies before this one are closed for good.
  std::erase_if(Compilation.OpenPropertyCalls, [&](const TOpenPropertyCall& c) {
    return c.Text != &text || c.Tail >= text.size() || at >= text.size() - c.Tail;
  });
  auto encloses = [](const TFluid* f) {
    for (const TOpenPropertyCall& c : Compilation.OpenPropertyCalls)
      if (c.Obj == f) return true;
    return false;
  };
  TOwningLink<TFluid>* link = &eq.More().FluidObjects;
  while (*link && !encloses(*link)) link = &(*link)->NextFluid;
  obj->NextFluid = link->Take();
  *link = std::move(made);
  const size_t end = static_cast<size_t>(close) + 1;
  Compilation.OpenPropertyCalls.push_back({obj, &text, end <= text.size() ? text.size() - end : 0});
}

}  // namespace

bool ParseFluidArgument(std::vector<std::string>& args, int32_t& fluidIndex, int32_t& nameRef) {
  fluidIndex = 0;
  nameRef = 0;
  const std::string raw = args.empty() ? std::string() : args[0];
  const std::string name = Unquote(raw);
  if (name.empty()) {
    Run.PendingHelpContext = 129;
    Run.ErrorCode = msgPropertySyntax;
    return false;
  }
  if (!IsQuoted(raw) && IsStringVariableName(name)) return true;  // named at run time
  const int32_t k = FindFluidIndex(name, true);
  if (k < 0) {
    SetMessageParam(1, name);
    Run.PendingHelpContext = 360;
    Run.ErrorCode = msgUnknownSubstance;
    return false;
  }
  fluidIndex = k;
  const TFluidRec* rec = FluidEntry(k);
  const std::string tableName = rec ? rec->Name : name;
  nameRef = AddStringConstant(tableName);
  args[0] = "'" + tableName + "'";
  return true;
}

bool ParsePropertyIndicators(std::vector<std::string>& args, int32_t fluidIndex,
                             std::vector<int32_t>& kinds) {
  kinds.clear();
  auto improper = [] {
    Run.PendingHelpContext = 129;
    Run.ErrorCode = msgBadPropertyIndicator;
    return false;
  };
  for (size_t k = 1; k < args.size(); ++k) {
    std::string& a = args[k];
    const size_t eq = a.find('=');
    if (eq == std::string::npos) {
      Run.PendingHelpContext = 129;
      Run.ErrorCode = msgPropertySyntax;
      return false;
    }
    if (eq != 1) return improper();
    const int32_t kind = PropertyIndicatorKind(a[0]);
    if (kind <= 0 || !PropertyIndicatorAllowed(kind, fluidIndex)) return improper();
    if (kinds.size() >= 3) return improper();
    kinds.push_back(kind);
    a.erase(0, 2);
    if (a.empty()) {
      Run.PendingHelpContext = 129;
      Run.ErrorCode = msgPropertySyntax;
      return false;
    }
  }
  if (kinds.empty()) {
    Run.PendingHelpContext = 129;
    Run.ErrorCode = msgPropertySyntax;
    return false;
  }
  return true;
}

bool TranslatePropertyCall(TNameContext& ctx) {
  if (ctx.Delimiter != '(') return false;
  const int k = FindPropertyFunction(ctx.UpperName);
  if (k <= 0) return false;
  const TFunctionRec* f = Program.PropertyFunctionTable[k];
  if (!f) return false;
  AdjustFunctionName(ctx, f->Name, 1);

  std::string& text = *ctx.Text;
  const int open = ctx.Pos + static_cast<int>(ctx.Name.size());
  std::vector<std::string> args;
  int close = 0;
  if (!SplitCallArguments(text, open, args, close)) {
    if (Run.ErrorCode == msgUnmatchedParentheses) {
      Run.PendingHelpContext = 129;
      Run.ErrorCode = msgPropertySyntax;
    }
    return true;
  }
  const bool substanceOnly = f->ArgCount == 0;
  if (!substanceOnly && args.size() < 2) {
    Run.PendingHelpContext = 129;
    Run.ErrorCode = msgPropertySyntax;
    return true;
  }
  if (substanceOnly && args.size() != 1) {
    Run.PendingHelpContext = 129;
    Run.ErrorCode = msgPropertySyntax;
    return true;
  }
  const std::string typed = Unquote(args[0]);
  int32_t fluidIndex = 0, nameRef = 0;
  if (!ParseFluidArgument(args, fluidIndex, nameRef)) return true;
  if (nameRef > 0)
    if (const TFluidRec* rec = FluidEntry(fluidIndex))
      AdjustNameCase(typed, rec->Name,
                     Compilation.TranslateTextPos + ctx.Pos + static_cast<int>(ctx.Name.size()) + 4,
                     4, Compilation.TranslateEndPos);

  std::vector<int32_t> kinds;
  if (!substanceOnly && !ParsePropertyIndicators(args, fluidIndex, kinds)) return true;

  // The substance object of this call site.
  TOwned<TFluid> made = CreateFluidObject(fluidIndex);
  TFluid* obj = made.get();
  if (!obj) {
    if (Run.ErrorCode == 0) Run.ErrorCode = msgPropertyAllocation;
    return true;
  }
  if (Run.ErrorCode < 0) {
    if (Settings.Preferences.DisplayWarningsPref) AddWarning(MessageText(-Run.ErrorCode), false);
    Run.ErrorCode = 0;
  }
  obj->Opcode = f->Code;
  obj->FluidNameRef = nameRef;
  obj->ArgCount = static_cast<int32_t>(kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) obj->ArgKind[i + 1] = kinds[i];
  if (Workspace.CurrentEquation) {
    ChainPropertyObject(*Workspace.CurrentEquation, std::move(made), text, ctx.Pos, close);
  } else {
    Run.ErrorCode = msgStackError;
    return true;
  }
  Compilation.LastFluidObject = obj;

  // The substance goes last: the state values first, in written order.
  std::vector<std::string> out(args.begin() + 1, args.end());
  out.push_back(args[0]);

  ProbePropertyCall(*obj, f->Code, f->SubCode);
  if (Run.ErrorCode > 0) return true;
  if (Run.ErrorCode < 0) Run.ErrorCode = 0;  // a warning of the probe is no compile error

  WriteCall(ctx, f->Code, f->SubCode, out, close);
  return true;
}

// ---- Special names ------------------------------------------------------------------

namespace {

std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

void EmitStringValue(const std::string& s) {
  AddStringLiteral(AddStringConstant(s));
  MarkEquationVolatile(Workspace.CurrentEquation);
}

}  // namespace


bool TranslateSpecialName(TNameContext& ctx) {
  const std::string& u = ctx.UpperName;
  if (u.empty() || (u.back() != '#' && u.back() != '$')) return false;  // every name below ends so
  if (u == "TABLERUN#") {
    EmitCodeWord(cwTableRun);
    return true;
  }
  if (u == "TABLENAME$") {
    EmitCodeWord(cwTableName);
    return true;
  }
  if (u == "LOOP#") {
    EmitCodeWord(cwLoopNumber);
    return true;
  }
  if (u == "PIXELSPERINCH#") {
    EmitCodeWord(cwPixelsPerInch);
    return true;
  }
  if (u == "DATE$" || u == "TIME$") {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    if (u == "DATE$") std::strftime(buf, sizeof buf, "%m/%d/%Y", &tm);
    else std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    EmitStringValue(buf);
    return true;
  }
  if (u == "KOVFILEDIR$") {
    std::string folder = CompilerHooks().DocumentFolder && !Run.DistributableMode
                             ? CompilerHooks().DocumentFolder()
                             : std::string();
    if (folder.empty()) folder = Program.ProgramDir;
    EmitStringValue(WithTrailingSeparator(folder));
    return true;
  }
  if (u == "KOVPROGRAMDIR$") {
    EmitStringValue(WithTrailingSeparator(Program.ProgramDir));
    return true;
  }
  return false;
}

// ---- Registration -----------------------------------------------------------------------

namespace {
bool TranslatorsInstalled = false;
}  // namespace

void InstallFunctionCallTranslators() {
  auto add = [](std::vector<TNameTranslator>& list, TNameTranslator t) {
    for (TNameTranslator x : list)
      if (x == t) return;
    list.push_back(t);
  };
  add(CallTranslators, &TranslateBuiltinCall);
  add(CallTranslators, &TranslatePropertyCall);
  add(SpecialNameTranslators, &TranslateSpecialName);
  TranslatorsInstalled = true;
}

}  // namespace kov
