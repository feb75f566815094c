#include "compiler/TableTranslate.h"

#include <cmath>
#include <vector>

#include "compiler/Arrays.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Routines.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/BuiltinFunctions.h"
#include "core/FunctionTable.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/TableFunctions.h"
#include "tables/LookupFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {

constexpr char SignChar = '\xC0';
// A sixth argument not given to INTERPOLATE2D: the least-squares surface
// through the 16 nearest points.
constexpr int32_t DefaultInterpolate2DPoints = -16;

TTableCallTranslator PreviousTranslator = nullptr;
bool Installed = false;
TStatePartRegistration tableTranslatorPart{
    StateHookSet("CompilerHandlers", "", slCompiler, 0, PreviousTranslator, Installed)};

std::string Join(const std::vector<std::string>& args) {
  std::string r;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) r += Settings.ListSeparator;
    r += args[i];
  }
  return r;
}

// The rewritten call in place of the name and its arguments: the code byte,
// the sub-code (when above 0) as first argument, then the arguments.
void WriteCall(TNameContext& ctx, int code, int32_t subCode, const std::vector<std::string>& args,
               int close) {
  if (RefusedForNumberMode(code, subCode)) return;
  std::string& text = *ctx.Text;
  std::string call(1, static_cast<char>(code));
  call += '(';
  if (subCode > 0) {
    call += std::to_string(subCode);
    if (!args.empty()) call += Settings.ListSeparator;
  }
  call += Join(args);
  call += ')';
  text = text.substr(0, static_cast<size_t>(ctx.Pos)) + call + text.substr(static_cast<size_t>(close) + 1);
  ctx.NewPos = ctx.Pos - 1;
}

void AdjustFunctionName(const TNameContext& ctx, const std::string& canonical) {
  AdjustNameCase(ctx.Name, canonical,
                 Compilation.TranslateTextPos + ctx.Pos + static_cast<int>(ctx.Name.size()) + 4, 1,
                 Compilation.TranslateEndPos);
}

bool IsQuoted(const std::string& s) { return s.size() >= 2 && s.front() == '\'' && s.back() == '\''; }
std::string Unquote(const std::string& s) { return IsQuoted(s) ? s.substr(1, s.size() - 2) : s; }

bool IsStringVariableName(const std::string& s) {
  return (!s.empty() && s.back() == '$') ||
         (!s.empty() && s.back() == ']' && s.find("$[") != std::string::npos);
}

// The tokeniser's letters: an accented letter starts a name too.
bool IsNameStart(char c) { return IsNameLetter(c) || c == '_'; }

// A plain name: a letter followed by the characters the tokeniser reads as
// a name's (accented letters among them; a subscript allowed).
bool IsPlainName(const std::string& s) {
  if (s.empty() || !IsNameStart(s[0])) return false;
  int depth = 0;
  for (char c : s) {
    if (c == '[') ++depth;
    else if (c == ']') --depth;
    else if (depth == 0 && !IsNameChar(c))
      return false;
  }
  return depth == 0;
}

bool IsNumberText(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == Settings.DecimalSeparator)) return false;
  return true;
}

std::string IndexText(int32_t i) { return std::to_string(i); }

void WrongCount(const TFunctionRec& f, const std::string& countText) {
  SetMessageParam(1, LowerCase1252(f.Name));
  SetMessageParam(2, countText);
  Run.PendingHelpContext = f.HelpContext;
  Run.ErrorCode = msgArgumentCount;
}

// The table argument of the lookup functions; Runtime is set when the table
// is named by a string variable (its columns are then found at run time).
struct TTableArg {
  std::string Text;               // the rewritten operand
  int32_t Ref = 0;                // FindLookupTable's number (0 for run time)
  TLookupFileRec* File = nullptr;
  bool Runtime = false;
};

bool TranslateTableArgument(const std::string& arg, TTableArg& out) {
  if (IsStringVariableName(arg)) {
    int32_t n = 0;
    if (Workspace.CurrentRoutine > 0) {
      n = FindOrAddLocalVariable(arg, 0);
      if (Run.ErrorCode > 0) return false;
    } else {
      n = FindOrAddVariable(arg, Compilation.TranslateTextPos + Compilation.TranslateNamePos,
                            Compilation.TranslateEndPos);
      if (Run.ErrorCode > 0) return false;
    }
    out.Text = IndexText(TableVariableBase + n);
    out.Runtime = true;
    if (Workspace.CurrentEquation) Workspace.CurrentEquation->SolveAtOnce = 0;
    MarkEquationVolatile(Workspace.CurrentEquation);
    return true;
  }
  const std::string name = Unquote(arg);
  if (name.empty() || (!IsQuoted(arg) && !IsPlainName(arg))) {
    SetMessageParam(1, arg);
    Run.ErrorCode = msgLookupTableNotFound;
    return false;
  }
  // Parametric (-1001) names the Parametric table's current table.
  out.Ref = FindLookupTable(name, out.File);
  if (out.Ref == 0) return false;
  out.Text = ArgumentNumberText(out.Ref);
  // The equation reads a table whose content can change without any change
  // of the equation's text.
  MarkEquationVolatile(Workspace.CurrentEquation);
  return true;
}

// A column argument of LOOKUP, LOOKUPROW, INTERPOLATE and INTERPOLATE2D.
// Text: the string index of "#n" (or of the name when the table is found at
// run time); Named tells whether the operand is a column text (1) or a
// number computed at run time (0). NameRequired refuses a column number.
bool TranslateColumnArgument(const std::string& arg, const TTableArg& table, bool nameRequired,
                             std::string& text, bool& named, std::string* nameOut = nullptr) {
  named = true;
  if (arg.empty()) {
    Run.ErrorCode = msgColumnArgumentMissing;
    return false;
  }
  const std::string raw = Unquote(arg);
  if (nameOut) *nameOut = raw;
  std::string name;
  if (raw.size() > 1 && raw[0] == '#' && IsNumberText(raw.substr(1))) {
    // "#n": column n, checked against the table when it is read.
    text = IndexText(AddStringConstant(raw));
    return true;
  }
  if (IsQuoted(arg) && raw.size() > 1 && raw[0] == '#') {
    // "#" and what is no plain number: read as a column number the way a
    // string variable's text is, so both give the same answer.
    const int32_t index = AddStringConstant(raw);
    if (table.Runtime) {
      text = IndexText(index);
      return true;
    }
    ColumnValueArgument(index, table.File, table.Ref);
    if (Run.ErrorCode > 0) return false;
    text = IndexText(index);
    return true;
  }
  if (IsQuoted(arg)) name = raw;
  else if (arg[0] == '#' && arg.size() > 1) name = arg.substr(1);
  else if (IsNumberText(arg)) {
    if (nameRequired) {
      Run.ErrorCode = msgColumnNameRequired;
      return false;
    }
    text = IndexText(AddStringConstant("#" + arg));
    return true;
  } else if (IsStringVariableName(arg)) {
    // The variable's text names the column when the table is read, the same
    // way a name written in quotes would: a column name is required, and a
    // string is one.
    text = arg;
    return true;
  } else if (nameRequired && IsPlainName(arg)) {
    name = arg;
  } else {
    if (nameRequired) {
      Run.ErrorCode = msgColumnNameRequired;
      return false;
    }
    named = false;
    text = arg;
    return true;
  }
  if (table.Runtime) {
    text = IndexText(AddStringConstant(name));
    return true;
  }
  const int32_t n = ColumnNumberByName(name, table.File, table.Ref);
  if (n <= 0 || Run.ErrorCode > 0) return false;
  text = IndexText(AddStringConstant("#" + std::to_string(n)));
  return true;
}

// "name=value": false with 377 when there is no "=".
bool SplitAssignment(const std::string& arg, const char* function, std::string& name,
                     std::string& value, int help) {
  const size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) {
    SetMessageParam(1, function);
    Run.PendingHelpContext = help;
    Run.ErrorCode = msgIncorrectFunctionFormat;
    return false;
  }
  name = Unquote(TrimBlanks(arg.substr(0, eq)));
  value = arg.substr(eq + 1);
  return true;
}

std::string DefaultTableText() { return std::string(1, SignChar) + "1"; }

// A call without a table argument reads the first tab of the Lookup window.
bool DefaultLookupTable(TTableArg& table) {
  if (!Tables.TableForms[tkLookup] || Tables.TableLists[tkLookup].empty()) {
    Run.PendingHelpContext = 8;
    Run.ErrorCode = msgLookupTableMissing;
    return false;
  }
  table.Ref = -1;
  table.File = nullptr;
  table.Text = DefaultTableText();
  MarkEquationVolatile(Workspace.CurrentEquation);
  return true;
}

// ---- 241: INTERPOLATE, DIFFERENTIATE -------------------------------------------------

bool TranslateInterpolate(const TFunctionRec& f, std::vector<std::string>& args) {
  const bool derivative = f.SubCode >= isDifferentiate1;
  const char* what = derivative ? "Differentiate" : "Interpolate";
  const int help = derivative ? 186 : 183;
  TTableArg table;
  if (args.size() == 3) {
    args.insert(args.begin(), DefaultTableText());
    if (!DefaultLookupTable(table)) return false;
  } else if (args.size() == 4) {
    if (!TranslateTableArgument(args[0], table)) return false;
  } else {
    WrongCount(f, "3 or 4");
    return false;
  }
  std::string c1, c2, n1, n2;
  bool named = true;
  if (!TranslateColumnArgument(args[1], table, true, c1, named, &n1)) return false;
  if (!TranslateColumnArgument(args[2], table, true, c2, named, &n2)) return false;
  std::string name, value;
  if (!SplitAssignment(args[3], what, name, value, help)) return false;
  int direction = 0;
  if (UpperCase1252(name) == UpperCase1252(n1)) direction = -1;
  else if (UpperCase1252(name) == UpperCase1252(n2)) direction = 1;
  else {
    SetMessageParam(1, n1);
    SetMessageParam(2, n2);
    SetMessageParam(3, what);
    SetMessageParam(4, name);
    Run.PendingHelpContext = help;
    Run.ErrorCode = msgIndependentVariable;
    return false;
  }
  // The value given is for the first column: the second is the wanted one and
  // the derivative the reciprocal.
  if (direction < 0) std::swap(c1, c2);
  args = {table.Text, c1, c2, direction < 0 ? std::string(1, SignChar) + "1" : "1", value};
  return true;
}

// ---- 242: INTERPOLATE2D ------------------------------------------------------------

bool TranslateInterpolate2D(const TFunctionRec& f, std::vector<std::string>& args) {
  constexpr int help = 399;
  if (args.size() != 6 && args.size() != 7) {
    WrongCount(f, "6 or 7");
    return false;
  }
  if (args.size() == 6) args.push_back(ArgumentNumberText(DefaultInterpolate2DPoints));
  TTableArg table;
  if (!TranslateTableArgument(args[0], table)) return false;
  std::string cols[3], names[3];
  bool named = true;
  for (int k = 0; k < 3; ++k)
    if (!TranslateColumnArgument(args[1 + k], table, true, cols[k], named, &names[k])) return false;
  auto same = [](const std::string& a, const std::string& b) {
    return UpperCase1252(a) == UpperCase1252(b);
  };
  if (same(names[0], names[1]) || same(names[0], names[2]) || same(names[1], names[2])) {
    SetMessageParam(1, "Interpolate2D");
    Run.PendingHelpContext = help;
    Run.ErrorCode = msgThreeColumnNames;
    return false;
  }
  int pos[2] = {0, 0};
  std::string values[2];
  for (int k = 0; k < 2; ++k) {
    std::string name;
    if (!SplitAssignment(args[4 + k], "Interpolate2D", name, values[k], help)) return false;
    for (int c = 0; c < 3; ++c)
      if (same(name, names[c])) pos[k] = c + 1;
    if (pos[k] == 0) {
      SetMessageParam(1, names[0]);
      SetMessageParam(2, names[1]);
      SetMessageParam(3, "Interpolate2D");
      SetMessageParam(4, name);
      Run.PendingHelpContext = help;
      Run.ErrorCode = msgIndependentVariable;
      return false;
    }
  }
  if (pos[0] == pos[1]) {
    SetMessageParam(1, names[pos[0] - 1]);
    SetMessageParam(2, "Interpolate2D");
    Run.PendingHelpContext = help;
    Run.ErrorCode = msgColumnUsedTwice;
    return false;
  }
  args = {table.Text, cols[0], cols[1], cols[2], std::to_string(pos[0]), std::to_string(pos[1]),
          values[0], values[1], args[6]};
  return true;
}

// INTERPOLATE2DM ('table', X, Y): the table as for INTERPOLATE2D; its
// operands take the places of the scattered form's (the columns, positions
// and point count are unused zeros).
bool TranslateInterpolate2DMatrix(const TFunctionRec& f, std::vector<std::string>& args) {
  if (args.size() != 3) {
    WrongCount(f, "3");
    return false;
  }
  TTableArg table;
  if (!TranslateTableArgument(args[0], table)) return false;
  args = {table.Text, "0", "0", "0", "0", "0", args[1], args[2], "0"};
  return true;
}

// ---- 243: column statistics --------------------------------------------------------

bool IsParametricStatistic(int32_t sub) {
  return sub == ssSumParametric || sub == ssAvgParametric || sub == ssStdDevParametric ||
         sub == ssMinParametric || sub == ssMaxParametric;
}

bool TranslateTableStatistics(const TFunctionRec& f, std::vector<std::string>& args) {
  if (f.SubCode == ssProbability) {
    // PROBABILITY takes four plain values: the two limits, the mean and the
    // standard deviation.
    if (args.size() != 4) {
      WrongCount(f, "4");
      return false;
    }
    return true;
  }
  if (args.size() != 1 && args.size() != 2 && args.size() != 4) {
    Run.ErrorText = "Wrong number of arguments for " + f.Name;
    Run.ErrorCode = msgTextInErrorText;
    return false;
  }
  if (args.size() == 1) {
    // The column of the current table of the window of the function's kind.
    const int32_t kind = IsParametricStatistic(f.SubCode) ? tkParametric : tkLookup;
    TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
    if (!form) {
      SetMessageParam(1, kind == tkParametric ? "Parametric" : "Lookup");
      Run.PendingHelpContext = kind == tkParametric ? 6 : 8;
      Run.ErrorCode = msgTableMustExist;
      return false;
    }
    args.insert(args.begin(), "'" + form->TableName + "'");
  }
  std::string& col = args[1];
  if (col.empty()) {
    Run.ErrorCode = msgSyntaxErrorShort;
    return false;
  }
  if (IsQuoted(col)) col = IndexText(StringColumnBase + AddStringConstant(Unquote(col)));
  else if (col[0] == '#') col = IndexText(StringColumnBase + AddStringConstant(col.substr(1)));
  else if (IsStringVariableName(col))
    col = IndexText(StringVariableColumnBase + AddStringConstant(col));
  else if (IsPlainName(col)) col = IndexText(StringColumnBase + AddStringConstant(col));
  if (args.size() == 2) {
    args.push_back("1");
    args.push_back(std::to_string(LastRowCode));
  }
  if (f.SubCode < ssMaxLookup && Workspace.CurrentEquation)
    Workspace.CurrentEquation->SolveAtOnce = 0;
  MarkEquationVolatile(Workspace.CurrentEquation);
  return true;
}

// ---- 244..246: LOOKUP, LOOKUPCOL, LOOKUPROW -------------------------------------------

bool TranslateLookup(const TFunctionRec& f, std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 3) {
    Run.PendingHelpContext = f.Code == fwLookup ? 110 : f.Code == fwLookupColumn ? 111 : 112;
    Run.ErrorCode = f.Code == fwLookup         ? msgLookupArgumentCount
                    : f.Code == fwLookupColumn ? msgLookupColArgumentCount
                                               : msgLookupRowArgumentCount;
    return false;
  }
  TTableArg table;
  if (args.size() == 2) {
    args.insert(args.begin(), DefaultTableText());
    if (!DefaultLookupTable(table)) return false;
  } else if (!TranslateTableArgument(args[0], table)) {
    return false;
  }
  args[0] = table.Text;
  if (f.Code == fwLookupColumn) return true;  // the row is a number
  const size_t c = f.Code == fwLookup ? 2 : 1;
  std::string text;
  bool named = true;
  if (!TranslateColumnArgument(args[c], table, false, text, named)) return false;
  args[c] = text;
  args.insert(args.begin() + static_cast<long>(c) + 1, named ? "1" : "0");
  return true;
}

// ---- 252: TABLEVALUE ---------------------------------------------------------------

bool TranslateTableValue(const TFunctionRec& f, std::vector<std::string>& args) {
  if (args.size() == 2) {
    if (TTableForm* form = Tables.TableForms[tkParametric].get()) {
      args.insert(args.begin(), "'" + form->TableName + "'");
      if (Run.ErrorCode == msgArgumentCount) Run.ErrorCode = 0;
    }
  }
  if (args.size() != 3) {
    WrongCount(f, "3");
    return false;
  }
  std::string& col = args[2];
  if (IsQuoted(col)) col = IndexText(StringColumnBase + AddStringConstant(Unquote(col)));
  else if (!col.empty() && col[0] == '#')
    col = IndexText(StringColumnBase + AddStringConstant(col.substr(1)));
  else if (IsStringVariableName(col))
    // The name the variable holds when the table is read, as written in quotes.
    col = IndexText(StringVariableColumnBase + AddStringConstant(col));
  if (Workspace.CurrentEquation) Workspace.CurrentEquation->SolveAtOnce = 0;
  MarkEquationVolatile(Workspace.CurrentEquation);
  return true;
}

// ---- 247, 249: table sizes and column names ------------------------------------------

bool TranslateTableFamilyMember(const TFunctionRec& f, std::vector<std::string>& args) {
  const size_t want = f.Code == fwTwoArgumentFamily ? 2 : 1;
  if (args.size() != want) {
    WrongCount(f, std::to_string(want));
    return false;
  }
  if (f.Code == fwOneArgumentFamily &&
      (f.SubCode == osNArrayRows || f.SubCode == osNArrayColumns))
    Compilation.ArrayDimsUsed = true;
  MarkEquationVolatile(Workspace.CurrentEquation);
  if (Workspace.CurrentEquation) Workspace.CurrentEquation->SolveAtOnce = 0;
  return true;
}

bool IsTableMember(const TFunctionRec& f) {
  switch (f.Code) {
    case fwInterpolate:
    case fwInterpolate2D:
    case fwColumnStatistic:
    case fwLookup:
    case fwLookupColumn:
    case fwLookupRow:
    case fwTableValue:
    case ncRoutineNameAllowed:  // INTERPOLATE2DM
      return true;
    case fwOneArgumentFamily:
      return f.SubCode == osNLookupRows || f.SubCode == osNLookupColumns ||
             f.SubCode == osNArrayRows || f.SubCode == osNArrayColumns ||
             f.SubCode == osNFileRows;
    case fwTwoArgumentFamily:
      return f.SubCode == tsLookupColName;
    default:
      return false;
  }
}

bool TranslateTableCall(TNameContext& ctx, const TFunctionRec& f) {
  if (!IsTableMember(f)) {
    if (PreviousTranslator) return PreviousTranslator(ctx, f);
    Run.ErrorText = "The function " + ctx.Name + " cannot be used in equations in this version.";
    Run.PendingHelpContext = f.HelpContext;
    Run.ErrorCode = msgTextInErrorText;
    return true;
  }
  std::string& text = *ctx.Text;
  const int open = ctx.Pos + static_cast<int>(ctx.Name.size());
  std::vector<std::string> args;
  int close = 0;
  if (!SplitCallArguments(text, open, args, close)) return true;
  for (std::string& a : args) a = TrimBlanks(a);
  bool ok = false;
  switch (f.Code) {
    case fwInterpolate: ok = TranslateInterpolate(f, args); break;
    case fwInterpolate2D: ok = TranslateInterpolate2D(f, args); break;
    case fwColumnStatistic: ok = TranslateTableStatistics(f, args); break;
    case fwLookup:
    case fwLookupColumn:
    case fwLookupRow: ok = TranslateLookup(f, args); break;
    case fwTableValue: ok = TranslateTableValue(f, args); break;
    case ncRoutineNameAllowed: ok = TranslateInterpolate2DMatrix(f, args); break;
    default: ok = TranslateTableFamilyMember(f, args); break;
  }
  if (!ok || Run.ErrorCode > 0) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgSyntaxErrorShort;
    return true;
  }
  AdjustFunctionName(ctx, f.Name);
  if (f.Code == ncRoutineNameAllowed) WriteCall(ctx, fwInterpolate2D, i2Interpolate2DMatrix, args, close);
  else WriteCall(ctx, f.Code, f.SubCode, args, close);
  return true;
}

}  // namespace

void InstallTableTranslators() {
  if (Installed) return;
  Installed = true;
  if (TableCallTranslator != &TranslateTableCall) PreviousTranslator = TableCallTranslator;
  TableCallTranslator = &TranslateTableCall;
  // A table named by a string variable is read with the routines' locals too.
  SetLookupStringVariableHook([](const std::string& name) {
    int32_t index = 0;
    std::string text;
    StringVariableText(name, index, text);
    return text;
  });
}

void StringVariableText(const std::string& Name, int32_t& Index, std::string& Text) {
  Text = Name;
  Index = 0;
  if (!IsStringVariableName(Name)) return;
  Extended v = NotDefinedValue;
  if (Workspace.CurrentRoutine > 0) {
    int32_t kind = 0;
    const int32_t n = FindLocalVar(Name, Workspace.CurrentRoutine, kind, v);
    if (Run.ErrorCode == msgSubscriptNotSet && n >= 0) Run.ErrorCode = 0;
    if (n < 0) v = NotDefinedValue;
  } else {
    const int n = FindVarIndex(Name);
    const TVariableRec* var = Workspace.CurrentProblem ? Workspace.CurrentProblem->Var(n) : nullptr;
    if (!var || !var->IsString) return;
    v = var->Value;
  }
  if (!(v >= 0) || v > Workspace.StringConstants.Count()) Index = 0;
  else Index = static_cast<int32_t>(RoundHalfEven(v));
  Text = GetStringConstant(Index);
  MarkEquationVolatile(Workspace.CurrentEquation);
}

}  // namespace kov
