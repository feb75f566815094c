#include "solver/BuiltinFns.h"
#include "solver/Traceback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <vector>

#include "core/BinaryIO.h"
#include "core/CodeWords.h"
#include "core/DocumentWrites.h"
#include "core/FileReplace.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/BuiltinFunctions.h"
#include "core/CheckedMath.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/Bessels.h"
#include "solver/Evaluate.h"
#include "solver/SolveState.h"
#include "solver/SpecialFns.h"
#include "units/UnitsList.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {

constexpr int HelpMathDomain = 388;
constexpr int32_t UnitsTextBase = 24002;
constexpr int32_t StringVariableBase = 12001;

// Radians in one angle unit of the unit system: exactly pi/180 with angles in
// degrees, 1 with radians.
Extended RadiansPerUnit() {
  return Settings.UnitSystem.AngleUnit == 1 ? 1.0L : RadiansPerDegree;
}

bool ValidStringIndex(int32_t i) { return i >= 1 && i <= Workspace.StringConstants.Count(); }

std::string TextOf(Extended v) { return GetStringConstant(RoundStackEntry(v)); }

Extended StringResult(const std::string& s) { return AddStringConstant(s); }

// Too few entries for the operands of a function: the long syntax message.
bool NeedEntries(TEvaluation& ev, int32_t count) {
  if (ev.Top >= count) return true;
  Run.ErrorCode = msgSyntaxError;
  ev.ReturnAt(FailedOutput);
  return false;
}

void NotAvailable(int32_t code) {
  Run.ErrorText = NotAvailableText(code);
  Run.ErrorCode = msgTextInErrorText;
}

// ---- ERROR and WARNING ---------------------------------------------------------

std::string ParameterPlace(const TEvaluation& ev) {
  if (ev.Routine > 0 && ev.Routine <= MaxRoutines) {
    const TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(ev.Routine)].get();
    if (r) return (r->IsProcedure() ? "PROCEDURE " : "FUNCTION ") + r->Name;
  }
  if (Workspace.CurrentProblem && Workspace.CurrentProblem != Workspace.MainProblem)
    return "MODULE " + Workspace.CurrentProblem->Model.Name;
  return "the main program";
}

// Stack: kind, text (string index; 0 none; -1 the value is the text), value.
void ErrorOrWarning(TEvaluation& ev) {
  if (!NeedEntries(ev, 3)) return;
  Extended* S = ev.Stack;
  const int32_t kind = RoundStackEntry(S[ev.Top - 2]);
  int32_t textIndex = RoundStackEntry(S[ev.Top - 1]);
  const Extended value = S[ev.Top];
  const bool isWarning = kind > 1;
  ev.Top -= 2;  // the kind's slot stays as the function's value

  Run.ErrorCode = msgTextInErrorText;
  Solving.UserErrorRaised = 1;
  Run.ErrorText.clear();
  if (textIndex == 0) {
    SetMessageParam(1, FormatNumberPlain(value, MakeFormat(fkExponential, 4)));
    SetMessageParam(2, ParameterPlace(ev));
    Run.ErrorCode = msgUserParameterOutOfRange;
    Run.ErrorText = MessageText(msgUserParameterOutOfRange) + " ";
  } else {
    std::string text;
    if (textIndex < 0) {
      text = TextOf(value);
    } else {
      if (textIndex > UnitsTextBase) textIndex -= UnitsTextBase;
      text = GetStringConstant(textIndex);
    }
    // A text held by the value itself has no value to show besides.
    Run.ErrorText = FillErrorPlaceholder(text, textIndex < 0 ? BlankValue : value);
  }
  if (!isWarning) {
    if (Run.ErrorText.empty()) Run.ErrorCode = msgCancelledByUser;  // a silent stop
    return;
  }
  // A routine that raised it runs again at its next call (RoutineCalls).
  if (!Run.ErrorText.empty()) AddWarning(Run.ErrorText, true);
  // A warning never stops the calculation (an empty one adds nothing).
  Run.ErrorText.clear();
  Run.ErrorCode = 0;
  Run.PendingHelpContext = 0;
}

// ---- The evaluator's entries ------------------------------------------------------
//
// A value function reads its N arguments at A (A[0] first) and leaves its
// result in R, which holds the value of the call's slot (the sub-code, or the
// argument of a function without one) until it writes it. It returns false
// when it has failed and the stack must stay as it is (ErrorCode says why;
// ReturnAt when the evaluation ends at once).
using TValueFunction = bool (*)(TEvaluation& ev, const TBuiltinFunction& f, const Extended* a,
                                int32_t n, Extended& r);
// A call routine takes its operands from the stack itself.
using TCallRoutine = void (*)(TEvaluation& ev);

struct TEvaluatorEntry {
  TValueFunction Value = nullptr;
  TCallRoutine Call = nullptr;
};

// Domain failures of the one-argument functions that end the evaluation.
bool DomainFailure(TEvaluation& ev, int message, int help = 0) {
  if (help) Run.PendingHelpContext = help;
  Run.ErrorCode = message;
  ev.ReturnAt(FailedOutput);
  return false;
}

bool HyperbolicRange(TEvaluation& ev, const char* name) {
  SetMessageParam(1, name);
  return DomainFailure(ev, msgArccoshRange);
}

// -- Elementary functions (no sub-code)

bool Exp(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = ExpChecked(a[0]);
  return true;
}

bool Logarithm(TEvaluation& ev, const TBuiltinFunction& f, const Extended* a, int32_t, Extended& r) {
  const Extended x = a[0];
  if (!(x > 0)) return DomainFailure(ev, msgLogOfNonPositive, HelpMathDomain);
  r = f.Eval == beLn ? std::log(x) : Log10Of(x);
  return true;
}

bool Sin(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  Solving.TrigFunctionUsed = 1;
  r = std::sin(a[0] * RadiansPerUnit());
  return true;
}

bool Cos(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  Solving.TrigFunctionUsed = 1;
  r = std::cos(a[0] * RadiansPerUnit());
  return true;
}

bool Tan(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  Solving.TrigFunctionUsed = 1;
  r = TanChecked(a[0] * RadiansPerUnit());
  return true;
}

bool Sqrt(TEvaluation& ev, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  if (a[0] < 0) return DomainFailure(ev, msgSqrtOfNegative, HelpMathDomain);
  r = std::sqrt(a[0]);
  return true;
}

bool Abs(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = std::fabs(a[0]);
  return true;
}

bool ArcSinOrCos(TEvaluation&, const TBuiltinFunction& f, const Extended* a, int32_t, Extended& r) {
  Solving.TrigFunctionUsed = 1;
  const Extended x = a[0];
  if (std::fabs(x) > 1) {
    Run.ErrorCode = msgArcsinRange;
    return false;
  }
  r = (f.Eval == beArcSin ? std::asin(x) : std::acos(x)) / RadiansPerUnit();  // |x| <= 1 here
  return true;
}

bool ArcTan(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  Solving.TrigFunctionUsed = 1;
  r = std::atan(a[0]) / RadiansPerUnit();
  return true;
}

bool Hyperbolic(TEvaluation&, const TBuiltinFunction& f, const Extended* a, int32_t, Extended& r) {
  const Extended x = a[0];
  const Extended ep = ExpChecked(x);
  const Extended em = ExpChecked(-x);
  if (f.Eval == beSinh && std::fabs(x) < 1) {
    // The difference of the exponentials cancels for small x; expm1 keeps
    // every digit: sinh x = (e + e / (e + 1)) / 2 with e = e^x - 1.
    const Extended e = std::expm1(x);
    r = (e + e / (e + 1)) / 2;
  } else if (f.Eval == beSinh) r = (ep - em) / 2;
  else if (f.Eval == beCosh) r = (ep + em) / 2;
  else r = std::tanh(x);  // the quotient of the exponentials overflows first
  return true;
}

// -- Bessel functions

bool BesselIntegerOrder(TEvaluation&, const TBuiltinFunction& f, const Extended* a, int32_t,
                        Extended& r) {
  r = BesselOfIntegerOrder(f.SubCode, a[0]);
  return true;
}

bool BesselRealOrder(TEvaluation&, const TBuiltinFunction& f, const Extended* a, int32_t,
                     Extended& r) {
  r = BesselOfRealOrder(f.SubCode, a[0], a[1]);
  return true;
}

// -- One argument (code 247)

bool Round(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = RoundValue(a[0]);
  return true;
}

bool Trunc(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = std::trunc(a[0]);
  return true;
}

bool ArcCosh(TEvaluation& ev, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  if (a[0] < 1) return HyperbolicRange(ev, "Arccosh");  // defined from 1 on
  r = std::acosh(a[0]);
  return true;
}

bool ArcSinh(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = std::asinh(a[0]);
  return true;
}

bool ArcTanh(TEvaluation& ev, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  if (std::fabs(a[0]) >= 1) return HyperbolicRange(ev, "Arctanh");
  r = std::atanh(a[0]);
  return true;
}

bool StringVal(TEvaluation& ev, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  int32_t i = RoundStackEntry(a[0]);
  if (i > StringVariableBase) i -= StringVariableBase;
  if (!ValidStringIndex(i)) return DomainFailure(ev, msgStringValSyntax);
  const std::string t = TrimText(GetStringConstant(i));
  Extended v = 0;
  int code = 0;
  ParseNumber(t, v, code);
  if (code != 0 || t.empty()) {
    SetMessageParam(1, t);
    return DomainFailure(ev, msgStringValFailed);
  }
  r = v;
  return true;
}

bool String(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = StringResult(FormatNumber(a[0], MakeFormat(fkAutomatic, 4)));
  return true;
}

bool Erf(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = ErfSeries(a[0]);
  return true;
}

bool Erfc(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = ErfcFunction(a[0]);
  return true;
}

bool Step(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = a[0] >= 0 ? 1 : 0;
  return true;
}

bool LowerCase(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = StringResult(LowerCase1252(TextOf(a[0])));
  return true;
}

bool UpperCase(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = StringResult(UpperCase1252(TextOf(a[0])));
  return true;
}

bool StringLen(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  const int32_t i = RoundStackEntry(a[0]);
  r = ValidStringIndex(i) ? static_cast<Extended>(GetStringConstant(i).size()) : 0;
  return true;
}

bool Gamma(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = GammaFunction(a[0]);
  return true;
}

bool Floor(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = std::floor(a[0]);
  return true;
}

bool Sign(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = SignExt(a[0]);
  return true;
}

// The client width or height in pixels of the diagram child window named by
// the text (upper case), else of the main diagram window; 0 while there is
// no diagram window to measure.
bool DiagramSize(TEvaluation&, const TBuiltinFunction& f, const Extended* a, int32_t,
                 Extended& r) {
  int32_t width = 0, height = 0;
  if (!Services().DiagramClientSize(UpperCase1252(TextOf(a[0])), width, height)) width = height = 0;
  r = f.SubCode == osDiagramWidth ? width : height;
  return true;
}

bool Factorial(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = FactorialFunction(a[0]);
  return true;
}

std::string ShortFileName(const std::string& s) {
  const size_t k = s.find_last_of("/\\:");
  return k == std::string::npos ? s : s.substr(k + 1);
}

bool ShortFileNameOf(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t,
                     Extended& r) {
  r = StringResult(ShortFileName(TextOf(a[0])));
  return true;
}

bool UnitsOf(TEvaluation& ev, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  const int32_t v = RoundStackEntry(a[0]);
  std::string units;
  if (ev.Routine == 0 && Workspace.CurrentProblem)
    if (const TVariableRec* rec = Workspace.CurrentProblem->Var(v)) units = rec->Units;
  r = StringResult(units);
  return true;
}

bool Trim(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = StringResult(TrimText(TextOf(a[0])));
  return true;
}

bool Chr(TEvaluation& ev, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  const Extended x = a[0];
  if (!(x >= 0 && x <= 255)) return DomainFailure(ev, msgChrRange);
  r = StringResult(std::string(1, static_cast<char>(static_cast<unsigned char>(RoundStackEntry(x)))));
  return true;
}

bool Ceil(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = std::ceil(a[0]);
  return true;
}

// -- Two arguments (code 249)

bool Concat(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = StringResult(TextOf(a[0]) + TextOf(a[1]));
  return true;
}

bool StringPos(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  const size_t k = TextOf(a[1]).find(TextOf(a[0]));
  r = k == std::string::npos ? 0 : static_cast<Extended>(k + 1);
  return true;
}

bool Mod(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  const Extended x = a[0], y = a[1];
  if (y == 0) {
    Run.PendingHelpContext = HelpMathDomain;
    Run.ErrorCode = msgDivisionByZero;
    return false;
  }
  r = x - std::trunc(x / y) * y;
  if (std::fabs(r / y) >= 0.999999999999999999L) r = 0;
  return true;
}

bool UncertaintyOf(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = 0;
  const int32_t v = RoundStackEntry(a[1]);
  const TVariableRec* rec = Workspace.MainProblem ? Workspace.MainProblem->Var(v) : nullptr;
  if (Run.UncertaintyMode && rec) {
    Solving.UncertaintyOfUsed = 1;
    const Extended u = rec->Uncertainty == BlankValue ? 0 : rec->Uncertainty;
    r = rec->RelativeUncertainty ? u * rec->Value : u;
  }
  return true;
}

// -- Three arguments (code 250)

bool Copy(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  const std::string t = TextOf(a[0]);
  int64_t start = RoundStackEntry(a[1]), count = RoundStackEntry(a[2]);
  if (start < 1) start = 1;
  std::string part;
  if (count > 0 && start <= static_cast<int64_t>(t.size()))
    part = t.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
  r = StringResult(part);
  return true;
}

bool ConvertTemp(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = ConvertTemperature(a[0], a[1], a[2]);
  return true;
}

bool Random(TEvaluation& ev, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  r = RandomFunction(a[0], a[1], a[2], ev.Equation, ev.Routine > 0);
  return true;
}

bool Rgb(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t, Extended& r) {
  auto part = [](Extended v) -> Extended {
    return v < 0 || v > 255 ? 0 : static_cast<Extended>(RoundStackEntry(v));
  };
  r = part(a[0]) + 256 * part(a[1]) + 65536 * part(a[2]);
  return true;
}

// -- List functions (code 233). The values are taken from the last to the first.

bool Min(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t n, Extended& r) {
  Extended lo = BlankValue;
  for (int32_t k = n - 1; k >= 0; --k)
    if (a[k] < lo) lo = a[k];
  r = lo;
  return true;
}

bool Max(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t n, Extended& r) {
  Extended hi = -BlankValue;
  for (int32_t k = n - 1; k >= 0; --k)
    if (a[k] > hi) hi = a[k];
  r = hi;
  return true;
}

Extended ListSum(const Extended* a, int32_t n) {
  Extended sum = 0;
  for (int32_t k = n - 1; k >= 0; --k) sum += a[k];
  return sum;
}

bool Average(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t n, Extended& r) {
  r = ListSum(a, n) / n;
  return true;
}

bool Sum(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t n, Extended& r) {
  r = ListSum(a, n);
  return true;
}

bool Product(TEvaluation&, const TBuiltinFunction&, const Extended* a, int32_t n, Extended& r) {
  Extended product = 1;
  for (int32_t k = n - 1; k >= 0; --k) product *= a[k];
  r = product;
  return true;
}

// PRINT in a Function or Procedure: a[0] the mode (odd appends), a[1] the file
// name, then the values. One line per run of the statement: the routine's name
// and call count in quotes, then the values separated by tabs. A file that a
// statement of this routine has not written yet in this run is started afresh
// unless the statement appends.
bool Print(TEvaluation& ev, const TBuiltinFunction&, const Extended* a, int32_t n, Extended& r) {
  TRoutineRec* routine = Routine(ev.Routine);
  if (ev.Routine <= 0 || !routine || n < 3) {
    NotAvailable(fwListFunction);  // PRINT belongs to Functions and Procedures
    return false;
  }
  r = -999;
  const std::string named = TextOf(a[1]);
  std::vector<std::string>& written = routine->PrintFiles;
  const bool known = std::find(written.begin(), written.end(), named) != written.end();
  // A document may come from someone else: the files its Functions write lie
  // in its own folder, and any other file is written only when the user
  // agrees (once a calculation, the first time the file is met). A name
  // that is no text names no file.
  const int32_t nameIndex = RoundStackEntry(a[1]);
  if (!ValidStringIndex(nameIndex) || TrimText(named).empty()) {
    SetMessageParam(1, named);
    AddWarning(MessageText(msgErrorInFile), false);
    return true;
  }
  if (!known) {
    // A file refused once in this run is not asked for again at each call.
    for (const TRoutineRec::TPrintRefusal& refused : routine->PrintRefusals)
      if (refused.Name == named) {
        SetMessageParam(1, refused.Shown);
        Run.ErrorCode = refused.Code;
        ev.ReturnAt(FailedOutput);
        return false;
      }
    std::string asked = TextFileName(named);
    if (!DocumentMayWriteFile(asked)) {
      routine->PrintRefusals.push_back({named, Run.ErrorCode, Run.MessageParams[1]});
      ev.ReturnAt(FailedOutput);
      return false;
    }
  }
  const std::string file = DocumentTargetPath(TextFileName(named));
  // A file this routine has not written yet in this run starts afresh
  // unless the statement appends: it is replaced whole by the first line
  // (through a temporary file beside it). Later lines are added at its end.
  const bool fresh = RoundStackEntry(a[0]) % 2 == 0 && !known;
  if (!known) written.push_back(named);
  // The text of each value, as written in the statement: the parts after the
  // last list separators. A part that names a string writes the string; the
  // first value too, whose part begins after the file name's separator.
  const std::string& text = ev.Equation->Text;
  std::vector<size_t> separators;
  for (size_t k = 0; k < text.size(); ++k)
    if (text[k] == Settings.ListSeparator) separators.push_back(k);
  auto isString = [&](int32_t k) {
    const size_t fromEnd = static_cast<size_t>(n - k);  // parts after this value's separator
    if (k < 2 || fromEnd > separators.size()) return false;
    const size_t begin = separators[separators.size() - fromEnd] + 1;
    const size_t end = fromEnd == 1 ? text.size() : separators[separators.size() - fromEnd + 1];
    return text.substr(begin, end - begin).find('$') != std::string::npos;
  };
  std::string line = "\"" + routine->Name + "(" + std::to_string(routine->CallCounter) + ")\"\t";
  for (int32_t k = 2; k < n; ++k) {
    line += isString(k) ? TextOf(a[k]) : FormatNumber(a[k], Settings.MessageNumberFormat);
    line += k + 1 < n ? "\t" : "\n";
  }
  const std::string bytes = TextToUtf8(line);
  int io = 0;
  if (fresh ? !WriteFileReplacing(file, bytes, io) : !AppendToRegularFile(file, bytes, io)) {
    // A link, a pipe, a device or a folder at the name is never written
    // through (nor waited for). A line that cannot be written is lost: the
    // calculation stops with the message that names the file and says what
    // stands there, as a failed $EXPORT does.
    Settings.MessageNumberFormat = MakeFormat(fkAutomatic, 4);
    std::string text;
    Run.ErrorCode = WriteFailureMessage(file, io, text);
    ev.ReturnAt(FailedOutput);
    return false;
  }
  Settings.MessageNumberFormat = MakeFormat(fkAutomatic, 4);
  return true;
}

// -- Calls that read the stack themselves

// An element of a local array of the running Function or Procedure, named at
// run time: found among the routine's locals, or made as a new local the
// first time the body addresses it. As the left side of an assignment its
// value counts as 0 (the statement's value is then minus the right side) and
// the equation remembers which local it assigns.
void RoutineArrayElement(TEvaluation& ev, int32_t slot, const std::string& name) {
  TRoutineRec* r = Routine(ev.Routine);
  if (!r) {
    NotAvailable(fwArrayElement);
    return;
  }
  // The key as the compiler makes it for the locals it creates.
  const std::string key = NameKey(name);
  size_t local = 0;
  while (local < r->Locals.size() && r->Locals[local].Key != key) ++local;
  if (local == r->Locals.size()) {
    try {
      TLocalVarRec l;
      l.Name = name;
      l.Key = key;
      l.Number = static_cast<int32_t>(r->Locals.size());
      l.Routine = ev.Routine;
      l.IsString = key.find("$[") != std::string::npos ? 1 : 0;
      if (l.IsString) l.Format = TDisplayFormat{4, 0};
      r->Locals.push_back(std::move(l));
    } catch (const std::bad_alloc&) {
      Run.ErrorCode = msgOutOfMemory;
      ev.ReturnAt(-999);
      return;
    }
  }
  const TLocalVarRec& l = r->Locals[local];
  Extended v = l.Value;
  if (l.CommonVar > 0 && Workspace.MainProblem && Workspace.MainProblem->Var(l.CommonVar))
    v = Workspace.MainProblem->Var(l.CommonVar)->Value;
  const bool target = slot == 1 && !ev.EqualSeen && ev.Equation == Solving.AssigningStatement;
  if (target) {
    if (ev.Equation->EvaluatorWord == 0) ev.Equation->EvaluatorWord = static_cast<int32_t>(local) + 1;
    v = 0;
  } else if (v == NotDefinedValue) {
    SetMessageParam(1, l.Name);
    Run.PendingHelpContext = r->IsProcedure() ? 148 : 147;
    Run.ErrorCode = msgRoutineUndefinedVariable;
    ev.ReturnAt(-999);
    return;
  }
  ev.Stack[slot] = v;
  ev.Top = slot;
}

void ArrayElement(TEvaluation& ev) {
  Extended* S = ev.Stack;
  const int32_t n = RoundStackEntry(S[ev.Top]);  // the name and k indices
  if (n < 1 || !NeedEntries(ev, n + 2)) {
    if (Run.ErrorCode == 0) Run.ErrorCode = msgSyntaxError;
    return;
  }
  const int32_t slot = ev.Top - n - 1;
  if (RoundStackEntry(S[slot]) != asArrayElement) return;
  std::string name = TextOf(S[slot + 1]) + "[";
  for (int32_t k = slot + 2; k < ev.Top; ++k) {
    if (k > slot + 2) name += Settings.ListSeparator;
    // A subscript that is no number, or too large for an element name, names
    // no element: the subscript message, as the compiler gives it.
    const Extended index = RoundValue(S[k]);
    if (!(std::fabs(index) < 2147483647.0L)) {
      Run.PendingHelpContext = 4;
      Run.ErrorCode = msgBadSubscript;
      ev.ReturnAt(-999);
      return;
    }
    name += std::to_string(static_cast<long long>(index));
  }
  name += "]";
  if (ev.Routine > 0) {
    RoutineArrayElement(ev, slot, name);
    return;
  }
  name = UpperCase1252(name);
  TProblemRec* p = Workspace.CurrentProblem;
  int found = 0;
  if (p)
    for (int v = 1; v <= p->Model.VariableCount; ++v)
      if (p->Var(v) && p->Var(v)->Key == name) {
        found = v;
        break;
      }
  if (found == 0) {
    SetMessageParam(1, name);
    Run.ErrorCode = msgNotDefinedYet;
    return;
  }
  S[slot] = p->Var(found)->Value;
  ev.Top = slot;
}

// Stack: the value's slot, the two units texts.
void Convert(TEvaluation& ev) {
  if (!NeedEntries(ev, 3)) return;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - 2;
  const Extended from = S[ev.Top - 1], to = S[ev.Top];
  if (!(from >= UnitsTextBase && to >= UnitsTextBase)) {
    auto text = [](Extended v) {
      int32_t i = RoundStackEntry(v);
      if (i >= UnitsTextBase) i -= UnitsTextBase;
      return GetStringConstant(i);
    };
    Extended factor = 1;
    EvaluateConvertFactor(text(from), text(to), factor);
    S[slot] = factor;
  }
  ev.Top = slot;
}

// Stack: A, B, then the values for A < B, A = B and A > B.
void If(TEvaluation& ev) {
  if (!NeedEntries(ev, 5)) return;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - 4;
  const Extended a = S[slot], b = S[slot + 1];
  S[slot] = a < b ? S[slot + 2] : a == b ? S[slot + 3] : S[slot + 4];
  ev.Top = slot;
}

// Stack: the keyword's number; a keyword the test does not know leaves the
// entry below it as the value.
void UnitSystemCall(TEvaluation& ev) {
  if (!NeedEntries(ev, 1)) return;
  Extended* S = ev.Stack;
  const int r = UnitSystemTest(RoundStackEntry(S[ev.Top]));
  S[ev.Top] = r >= 0 ? static_cast<Extended>(r) : S[ev.Top - 1];
}

// The entry of each TBuiltinEval. The entries served by other units (tables,
// complex numbers) and the names the compiler handles have none.
constexpr std::array<TEvaluatorEntry, beEntryCount> MakeEvaluators() {
  std::array<TEvaluatorEntry, beEntryCount> e{};
  e[beErrorWarning].Call = &ErrorOrWarning;
  e[beConvert].Call = &Convert;
  e[beIf].Call = &If;
  e[beArrayElement].Call = &ArrayElement;
  e[beUnitSystem].Call = &UnitSystemCall;
  e[beMin].Value = &Min;
  e[beMax].Value = &Max;
  e[beAverage].Value = &Average;
  e[beSum].Value = &Sum;
  e[beProduct].Value = &Product;
  e[bePrint].Value = &Print;
  e[beExp].Value = &Exp;
  e[beLog10].Value = &Logarithm;
  e[beLn].Value = &Logarithm;
  e[beSin].Value = &Sin;
  e[beCos].Value = &Cos;
  e[beTan].Value = &Tan;
  e[beSqrt].Value = &Sqrt;
  e[beAbs].Value = &Abs;
  e[beArcSin].Value = &ArcSinOrCos;
  e[beArcCos].Value = &ArcSinOrCos;
  e[beArcTan].Value = &ArcTan;
  e[beSinh].Value = &Hyperbolic;
  e[beCosh].Value = &Hyperbolic;
  e[beTanh].Value = &Hyperbolic;
  e[beBesselIntegerOrder].Value = &BesselIntegerOrder;
  e[beBesselRealOrder].Value = &BesselRealOrder;
  e[beRound].Value = &Round;
  e[beTrunc].Value = &Trunc;
  e[beArcCosh].Value = &ArcCosh;
  e[beArcSinh].Value = &ArcSinh;
  e[beArcTanh].Value = &ArcTanh;
  e[beStringVal].Value = &StringVal;
  e[beString].Value = &String;
  e[beErf].Value = &Erf;
  e[beErfc].Value = &Erfc;
  e[beStep].Value = &Step;
  e[beLowerCase].Value = &LowerCase;
  e[beUpperCase].Value = &UpperCase;
  e[beStringLen].Value = &StringLen;
  e[beGamma].Value = &Gamma;
  e[beFloor].Value = &Floor;
  e[beSign].Value = &Sign;
  e[beDiagramSize].Value = &DiagramSize;
  e[beFactorial].Value = &Factorial;
  e[beShortFileName].Value = &ShortFileNameOf;
  e[beUnitsOf].Value = &UnitsOf;
  e[beTrim].Value = &Trim;
  e[beChr].Value = &Chr;
  e[beCeil].Value = &Ceil;
  e[beConcat].Value = &Concat;
  e[beStringPos].Value = &StringPos;
  e[beMod].Value = &Mod;
  e[beUncertaintyOf].Value = &UncertaintyOf;
  e[beCopy].Value = &Copy;
  e[beConvertTemp].Value = &ConvertTemp;
  e[beRandom].Value = &Random;
  e[beRgb].Value = &Rgb;
  return e;
}

constexpr std::array<TEvaluatorEntry, beEntryCount> Evaluators = MakeEvaluators();

// Applies a value function to the N operands above Slot and, when it
// succeeds, leaves its result in Slot as the new top.
void ApplyValueFunction(TEvaluation& ev, TValueFunction fn, const TBuiltinFunction& f,
                        int32_t slot, int32_t first, int32_t n) {
  Extended* S = ev.Stack;
  Extended r = S[slot];
  if (!fn(ev, f, S + first, n, r)) return;
  S[slot] = r;
  ev.Top = slot;
}

// Stack: sub-code, the values, their count.
void ListCall(TEvaluation& ev) {
  Extended* S = ev.Stack;
  const int32_t n = RoundStackEntry(S[ev.Top]);
  if (n < 1 || !NeedEntries(ev, n + 2)) {
    if (Run.ErrorCode == 0) Run.ErrorCode = msgSyntaxError;
    return;
  }
  const int32_t slot = ev.Top - n - 1;
  const TBuiltinFunction* f = ListMemberOf(RoundStackEntry(S[slot]));
  const TValueFunction fn = f ? Evaluators[f->Eval].Value : nullptr;
  if (!fn) {  // a list sub-code without a function: the sub-code stays as the value
    ev.Top = slot;
    return;
  }
  ApplyValueFunction(ev, fn, *f, slot, slot + 1, n);
}

// Whether the evaluator has an entry for some function compiled as Code.
const std::array<bool, 256>& EvaluatedCodes() {
  static const std::array<bool, 256> codes = [] {
    std::array<bool, 256> c{};
    for (const TBuiltinFunction& f : BuiltinFunctions)
      if (Evaluators[f.Eval].Value || Evaluators[f.Eval].Call) c[f.Code] = true;
    return c;
  }();
  return codes;
}

}  // namespace

std::string FillErrorPlaceholder(const std::string& text, Extended value) {
  const std::string up = UpperCase1252(text);
  const size_t p = up.find("XXX");
  if (p == std::string::npos) return text;
  Settings.WorkNumberFormat = MakeFormat(fkAutomatic, 3);
  // XXX without a form letter shows the value in that default format.
  const bool valueGiven = std::fabs(value) < BlankValue / 2;
  auto bare = [&] {
    return text.substr(0, p) + (valueGiven ? FormatNumber(value, Settings.WorkNumberFormat) : "") +
           text.substr(p + 3);
  };
  if (p + 3 >= text.size()) return bare();
  const char letter = up[p + 3];
  // A digit after the letter belongs to the placeholder (and counts digits).
  const bool digit = p + 4 < text.size() && text[p + 4] >= '0' && text[p + 4] <= '9';
  const size_t length = digit ? 5 : 4;
  std::string with;
  switch (letter) {
    case 'F':
    case 'E':
    case 'A': {
      TDisplayFormat fmt = Settings.WorkNumberFormat;
      fmt.Kind = letter == 'F' ? fkFixed : letter == 'E' ? fkExponential : fkAutomatic;
      if (digit) fmt.Digits = static_cast<int16_t>(text[p + 4] - '0');
      with = FormatNumber(value, fmt);
      break;
    }
    case 'S':
    case '$': {
      int32_t i = RoundStackEntry(value);
      if (i > UnitsTextBase) i -= UnitsTextBase;
      with = GetStringConstant(i);
      break;
    }
    default:
      return bare();
  }
  return text.substr(0, p) + with + text.substr(p + length);
}

namespace {

struct TFamilyMemberEntry {
  int32_t Code, SubCode;
  TFamilyMemberFunction Fn;
};
std::vector<TFamilyMemberEntry>& FamilyMembers() {
  static std::vector<TFamilyMemberEntry> members;
  return members;
}
TStatePartRegistration familyMembersPart{StateHookSet("EvaluatorHandlers", "", slSolver, 0, FamilyMembers())};

TFamilyMemberFunction FamilyMember(int32_t code, int32_t sub) {
  for (const TFamilyMemberEntry& m : FamilyMembers())
    if (m.Code == code && m.SubCode == sub) return m.Fn;
  return nullptr;
}

}  // namespace

void SetFamilyMemberFunction(int32_t code, int32_t subCode, TFamilyMemberFunction fn) {
  for (TFamilyMemberEntry& m : FamilyMembers())
    if (m.Code == code && m.SubCode == subCode) {
      m.Fn = fn;
      return;
    }
  FamilyMembers().push_back({code, subCode, fn});
}

bool EvaluateBuiltinFunction(TEvaluation& ev, int32_t code) {
  if (code < 0 || code > 255 || !EvaluatedCodes()[code]) return false;
  if (code == fwListFunction) {
    ListCall(ev);
    return true;
  }
  Extended* S = ev.Stack;
  const int32_t operands = SubCodedOperandCount(code);
  if (operands > 0) {  // the sub-code below the operands names the function
    if (!NeedEntries(ev, operands + 1)) return true;
    const int32_t slot = ev.Top - operands;
    const int32_t sub = RoundStackEntry(S[slot]);
    const TBuiltinFunction* f = FindBuiltinFunction(code, sub);
    if (!f) {
      // A sub-code without a function: the Bessel routine reports it; in the
      // other families the sub-code stays as the value.
      if (code == fwBessel) S[slot] = BesselOfIntegerOrder(sub, S[ev.Top]);
      ev.Top = slot;
      return true;
    }
    TValueFunction fn = Evaluators[f->Eval].Value;
    if (!fn) fn = FamilyMember(code, sub);
    if (!fn) return false;  // served by another unit
    ApplyValueFunction(ev, fn, *f, slot, slot + 1, operands);
    return true;
  }
  const TBuiltinFunction* f = FirstBuiltinOfCode(code);
  const TEvaluatorEntry& entry = Evaluators[f->Eval];
  if (entry.Call) {
    entry.Call(ev);
    return true;
  }
  // A function of its argument alone: the result takes the argument's slot.
  if (!NeedEntries(ev, 1)) return true;
  ApplyValueFunction(ev, entry.Value, *f, ev.Top, ev.Top, 1);
  return true;
}

bool HasEvaluatorEntry(TBuiltinEval entry) {
  if (entry >= beEntryCount) return false;
  return Evaluators[entry].Value != nullptr || Evaluators[entry].Call != nullptr;
}

}  // namespace kov
