#include "solver/BuiltinFns.h"

#include <cmath>

#include "compiler/CodeWords.h"
#include "core/Addhelp.h"
#include "core/CheckedMath.h"
#include "core/Initial.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ReStart.h"
#include "core/Records.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "solver/Bessels.h"
#include "solver/Evaluate.h"
#include "solver/SpecialFns.h"
#include "units/Convertu.h"

namespace kov {

uint8_t UserErrorRaised = 0;
uint8_t UncertaintyOfUsed = 0;

namespace {

constexpr int MsgLogDomain = 6;
constexpr int MsgSqrtDomain = 8;
constexpr int HelpMathDomain = 388;
constexpr int32_t UnitsTextBase = 24002;
constexpr int32_t StringVariableBase = 12001;

// Radians in one angle unit of the unit system: exactly pi/180 with angles in
// degrees, 1 with radians.
Extended RadiansPerUnit() {
  return UnitSystem.AngleUnit == 1 ? 1.0L : RadiansPerDegree;
}

int32_t RoundIndex(Extended v) {
  if (!(std::fabs(v) < 2147483647.0L)) return v > 0 ? 2147483647 : -2147483647;
  return static_cast<int32_t>(std::llrint(v));
}

bool ValidStringIndex(int32_t i) { return i >= 1 && i <= StringConstants.Count(); }

std::string TextOf(Extended v) { return GetStringConstant(RoundIndex(v)); }

Extended StringResult(const std::string& s) { return AddStringConstant(s); }

// Too few entries for the operands of a function: the long syntax message.
bool NeedEntries(TEvaluation& ev, int32_t count) {
  if (ev.Top >= count) return true;
  ErrorCode = MsgSyntaxError;
  ev.ReturnAt(FailedOutput);
  return false;
}

void NotAvailable(int32_t code) {
  ErrorText = NotAvailableText(code);
  ErrorCode = 100;
}

// ---- ERROR and WARNING ---------------------------------------------------------

std::string ParameterPlace(const TEvaluation& ev) {
  if (ev.Routine > 0) return "FUNCTION #" + std::to_string(ev.Routine);
  if (CurrentProblem && CurrentProblem != MainProblem) return "MODULE " + CurrentProblem->Model.Name;
  return "the main program";
}

// Stack: kind, text (string index; 0 none; -1 the value is the text), value.
void ErrorOrWarning(TEvaluation& ev) {
  if (!NeedEntries(ev, 3)) return;
  Extended* S = ev.Stack;
  const int32_t kind = RoundIndex(S[ev.Top - 2]);
  int32_t textIndex = RoundIndex(S[ev.Top - 1]);
  const Extended value = S[ev.Top];
  const bool isWarning = kind > 1;
  ev.Top -= 2;  // the kind's slot stays as the function's value

  ErrorCode = 100;
  UserErrorRaised = 1;
  ErrorText.clear();
  if (textIndex == 0) {
    SetMessageParam(1, ExponentialText(value, 4));
    SetMessageParam(2, ParameterPlace(ev));
    ErrorCode = MsgUserParameterOutOfRange;
    ErrorText = MessageText(MsgUserParameterOutOfRange) + " ";
  } else {
    std::string text;
    if (textIndex < 0) {
      text = TextOf(value);
    } else {
      if (textIndex > UnitsTextBase) textIndex -= UnitsTextBase;
      text = GetStringConstant(textIndex);
    }
    ErrorText = FillErrorPlaceholder(text, value);
  }
  if (!isWarning) {
    if (ErrorText.empty()) ErrorCode = MsgCancelledByUser;  // a silent stop
    return;
  }
  if (!ErrorText.empty()) AddWarning(ErrorText, true);
  // A warning never stops the calculation (an empty one adds nothing).
  ErrorText.clear();
  ErrorCode = 0;
  PendingHelpContext = 0;
}

// ---- Families ----------------------------------------------------------------------

void ListFunction(TEvaluation& ev) {
  Extended* S = ev.Stack;
  const int32_t n = RoundIndex(S[ev.Top]);
  if (n < 1 || !NeedEntries(ev, n + 2)) {
    if (ErrorCode == 0) ErrorCode = MsgSyntaxError;
    return;
  }
  const int32_t slot = ev.Top - n - 1;
  const int32_t sub = RoundIndex(S[slot]);
  if (sub == 9) {  // PRINT belongs to Functions and Procedures
    NotAvailable(fwListFunction);
    return;
  }
  Extended lo = BlankValue, hi = -BlankValue, sum = 0, product = 1;
  for (int32_t k = ev.Top - 1; k > slot; --k) {
    const Extended v = S[k];
    if (v < lo) lo = v;
    if (v > hi) hi = v;
    if (sub == 5) product *= v;
    else sum += v;
  }
  Extended result = S[slot];
  switch (sub) {
    case 1: result = lo; break;
    case 2: result = hi; break;
    case 3: result = sum / n; break;
    case 4: result = sum; break;
    case 5: result = product; break;
    default: break;
  }
  S[slot] = result;
  ev.Top = slot;
}

void ArrayElement(TEvaluation& ev) {
  Extended* S = ev.Stack;
  const int32_t n = RoundIndex(S[ev.Top]);  // the name and k indices
  if (n < 1 || !NeedEntries(ev, n + 2)) {
    if (ErrorCode == 0) ErrorCode = MsgSyntaxError;
    return;
  }
  const int32_t slot = ev.Top - n - 1;
  if (RoundIndex(S[slot]) != 1) return;
  std::string name = TextOf(S[slot + 1]) + "[";
  for (int32_t k = slot + 2; k < ev.Top; ++k) {
    if (k > slot + 2) name += ListSeparator;
    name += std::to_string(static_cast<long long>(RoundValue(S[k])));
  }
  name += "]";
  name = UpperCase1252(name);
  if (ev.Routine > 0) {
    NotAvailable(fwArrayElement);
    return;
  }
  TProblemRec* p = CurrentProblem;
  int found = 0;
  if (p)
    for (int v = 1; v <= p->Model.VariableCount; ++v)
      if (p->Var(v) && p->Var(v)->Key == name) {
        found = v;
        break;
      }
  if (found == 0) {
    SetMessageParam(1, name);
    ErrorCode = MsgNotDefinedYet;
    return;
  }
  S[slot] = p->Var(found)->Value;
  ev.Top = slot;
}

std::string ShortFileName(const std::string& s) {
  const size_t k = s.find_last_of("/\\:");
  return k == std::string::npos ? s : s.substr(k + 1);
}

// Code 247: stack sub-code, x; false for the table sub-codes.
bool UnaryFamily(TEvaluation& ev) {
  if (!NeedEntries(ev, 2)) return true;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - 1;
  const int32_t sub = RoundIndex(S[slot]);
  const Extended x = S[ev.Top];
  Extended r = S[slot];
  switch (sub) {
    case 1: r = RoundValue(x); break;
    case 2: r = std::trunc(x); break;
    case 3:
      if (x < 1) {  // arccosh is defined from 1 on
        SetMessageParam(1, "Arccosh");
        ErrorCode = MsgHyperbolicRange;
        S[slot] = 1;
        ev.Top = slot;
        ev.ReturnAt(FailedOutput);
        return true;
      }
      r = std::acosh(x);
      break;
    case 4: r = std::asinh(x); break;
    case 5:
      if (std::fabs(x) >= 1) {
        SetMessageParam(1, "Arctanh");
        ErrorCode = MsgHyperbolicRange;
        S[slot] = 1;
        ev.Top = slot;
        ev.ReturnAt(FailedOutput);
        return true;
      }
      r = std::atanh(x);
      break;
    case 6: {
      int32_t i = RoundIndex(x);
      if (i > StringVariableBase) i -= StringVariableBase;
      if (!ValidStringIndex(i)) {
        ErrorCode = MsgStringValSyntax;
        ev.ReturnAt(FailedOutput);
        return true;
      }
      const std::string t = TrimText(GetStringConstant(i));
      Extended v = 0;
      int code = 0;
      ParseNumber(t, v, code);
      if (code != 0 || t.empty()) {
        SetMessageParam(1, t);
        ErrorCode = MsgStringValFailed;
        ev.ReturnAt(FailedOutput);
        return true;
      }
      r = v;
      break;
    }
    case 7: r = StringResult(FormatNumber(x, MakeFormat(fkAutomatic, 4))); break;
    case 8: r = ErfSeries(x); break;
    case 9: r = ErfcFunction(x); break;
    case 10: r = x >= 0 ? 1 : 0; break;
    case 11: r = StringResult(LowerCase1252(TextOf(x))); break;
    case 12: r = StringResult(UpperCase1252(TextOf(x))); break;
    case 13: {
      const int32_t i = RoundIndex(x);
      r = ValidStringIndex(i) ? static_cast<Extended>(GetStringConstant(i).size()) : 0;
      break;
    }
    case 15: r = GammaFunction(x); break;
    case 16: r = std::floor(x); break;
    case 17: r = SignExt(x); break;
    case 18:
    case 19:
      NotAvailable(247);  // the diagram window is not part of this build
      return true;
    case 21: r = FactorialFunction(x); break;
    case 22: r = StringResult(ShortFileName(TextOf(x))); break;
    case 23: {
      const int32_t v = RoundIndex(x);
      std::string units;
      if (ev.Routine == 0 && CurrentProblem)
        if (const TVariableRec* rec = CurrentProblem->Var(v)) units = rec->Units;
      r = StringResult(units);
      break;
    }
    case 24: r = StringResult(TrimText(TextOf(x))); break;
    case 25:
      if (!(x >= 0 && x <= 255)) {
        ErrorCode = MsgChrRange;
        ev.ReturnAt(FailedOutput);
        return true;
      }
      r = StringResult(std::string(1, static_cast<char>(static_cast<unsigned char>(RoundIndex(x)))));
      break;
    case 26: r = std::ceil(x); break;
    case 14: case 20: case 27: case 28: case 29:
      return false;
    default: break;
  }
  S[slot] = r;
  ev.Top = slot;
  return true;
}

// Code 249: stack sub-code, a, b.
bool TwoArgumentFamily(TEvaluation& ev) {
  if (!NeedEntries(ev, 3)) return true;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - 2;
  const int32_t sub = RoundIndex(S[slot]);
  const Extended a = S[ev.Top - 1], b = S[ev.Top];
  Extended r = S[slot];
  switch (sub) {
    case 1: r = StringResult(TextOf(a) + TextOf(b)); break;
    case 2: {
      const size_t k = TextOf(b).find(TextOf(a));
      r = k == std::string::npos ? 0 : static_cast<Extended>(k + 1);
      break;
    }
    case 4: {
      if (b == 0) {
        PendingHelpContext = HelpMathDomain;
        ErrorCode = MsgDivisionByZero;
        return true;
      }
      r = a - std::trunc(a / b) * b;
      if (std::fabs(r / b) >= 0.999999999999999999L) r = 0;
      break;
    }
    case 5: {
      r = 0;
      const int32_t v = RoundIndex(b);
      const TVariableRec* rec = MainProblem ? MainProblem->Var(v) : nullptr;
      if (UncertaintyMode && rec) {
        UncertaintyOfUsed = 1;
        const Extended u = rec->Uncertainty == BlankValue ? 0 : rec->Uncertainty;
        r = rec->RelativeUncertainty ? u * rec->Value : u;
      }
      break;
    }
    case 11: case 12: case 13: case 14:
      r = BesselOfRealOrder(sub, a, b);
      break;
    case 3: case 6:
      return false;
    default: break;
  }
  S[slot] = r;
  ev.Top = slot;
  return true;
}

// Code 250: stack sub-code, a, b, c.
void ThreeArgumentFamily(TEvaluation& ev) {
  if (!NeedEntries(ev, 4)) return;
  Extended* S = ev.Stack;
  const int32_t slot = ev.Top - 3;
  const int32_t sub = RoundIndex(S[slot]);
  const Extended a = S[ev.Top - 2], b = S[ev.Top - 1], c = S[ev.Top];
  Extended r = S[slot];
  switch (sub) {
    case 1: {
      const std::string t = TextOf(a);
      int64_t start = RoundIndex(b), count = RoundIndex(c);
      if (start < 1) start = 1;
      std::string part;
      if (count > 0 && start <= static_cast<int64_t>(t.size()))
        part = t.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
      r = StringResult(part);
      break;
    }
    case 2: r = ConvertTemperature(a, b, c); break;
    case 3: r = RandomFunction(a, b, c, ev.Equation, ev.Routine > 0); break;
    case 4: {
      auto part = [](Extended v) -> Extended {
        return v < 0 || v > 255 ? 0 : static_cast<Extended>(RoundIndex(v));
      };
      r = part(a) + 256 * part(b) + 65536 * part(c);
      break;
    }
    default: break;
  }
  S[slot] = r;
  ev.Top = slot;
}

void ElementaryFunction(TEvaluation& ev, int32_t code) {
  if (!NeedEntries(ev, 1)) return;
  Extended* S = ev.Stack;
  const Extended x = S[ev.Top];
  Extended& r = S[ev.Top];
  switch (code) {
    case fwExp: r = ExpChecked(x); break;
    case fwLog10:
    case fwLn:
      if (!(x > 0)) {
        PendingHelpContext = HelpMathDomain;
        ErrorCode = MsgLogDomain;
        r = -100;
        ev.ReturnAt(FailedOutput);
        return;
      }
      r = code == fwLn ? std::log(x) : std::log10(x);
      break;
    case fwSin: TrigFunctionUsed = 1; r = std::sin(x * RadiansPerUnit()); break;
    case fwCos: TrigFunctionUsed = 1; r = std::cos(x * RadiansPerUnit()); break;
    case fwTan: TrigFunctionUsed = 1; r = TanChecked(x * RadiansPerUnit()); break;
    case fwSqrt:
      if (x < 0) {
        PendingHelpContext = HelpMathDomain;
        ErrorCode = MsgSqrtDomain;
        ev.ReturnAt(FailedOutput);
        return;
      }
      r = std::sqrt(x);
      break;
    case fwAbs: r = std::fabs(x); break;
    case fwArcSin:
    case fwArcCos:
      TrigFunctionUsed = 1;
      if (std::fabs(x) > 1) {
        ErrorCode = MsgArcsinRange;
        return;
      }
      r = (code == fwArcSin ? std::asin(x) : std::acos(x)) / RadiansPerUnit();  // |x| <= 1 here
      break;
    case fwArcTan: TrigFunctionUsed = 1; r = std::atan(x) / RadiansPerUnit(); break;
    case fwSinh:
    case fwCosh:
    case fwTanh: {
      const Extended ep = ExpChecked(x);
      const Extended em = ExpChecked(-x);
      if (code == fwSinh) r = (ep - em) / 2;
      else if (code == fwCosh) r = (ep + em) / 2;
      else r = std::tanh(x);  // the quotient of the exponentials overflows first
      break;
    }
    default: break;
  }
}

}  // namespace

std::string FillErrorPlaceholder(const std::string& text, Extended value) {
  const std::string up = UpperCase1252(text);
  const size_t p = up.find("XXX");
  if (p == std::string::npos) return text;
  if (p + 3 >= text.size()) return text.substr(0, p);
  const char letter = up[p + 3];
  // A digit after the letter belongs to the placeholder (and counts digits).
  const bool digit = p + 4 < text.size() && text[p + 4] >= '0' && text[p + 4] <= '9';
  const size_t length = digit ? 5 : 4;
  WorkNumberFormat = MakeFormat(fkAutomatic, 3);
  std::string with;
  switch (letter) {
    case 'F':
    case 'E':
    case 'A': {
      TDisplayFormat fmt = WorkNumberFormat;
      fmt.Kind = letter == 'F' ? fkFixed : letter == 'E' ? fkExponential : fkAutomatic;
      if (digit) fmt.Digits = static_cast<int16_t>(text[p + 4] - '0');
      with = FormatNumber(value, fmt);
      break;
    }
    case 'S':
    case '$': {
      int32_t i = RoundIndex(value);
      if (i > UnitsTextBase) i -= UnitsTextBase;
      with = GetStringConstant(i);
      break;
    }
    default:
      return text.substr(0, p) + text.substr(p + 3);
  }
  return text.substr(0, p) + with + text.substr(p + length);
}

bool EvaluateBuiltinFunction(TEvaluation& ev, int32_t code) {
  Extended* S = ev.Stack;
  switch (code) {
    case fwErrorWarning:
      ErrorOrWarning(ev);
      return true;
    case fwBessel: {
      if (!NeedEntries(ev, 2)) return true;
      const int32_t slot = ev.Top - 1;
      S[slot] = BesselOfIntegerOrder(RoundIndex(S[slot]), S[ev.Top]);
      ev.Top = slot;
      return true;
    }
    case fwConvert: {
      if (!NeedEntries(ev, 3)) return true;
      const int32_t slot = ev.Top - 2;
      const Extended from = S[ev.Top - 1], to = S[ev.Top];
      if (!(from >= UnitsTextBase && to >= UnitsTextBase)) {
        auto text = [](Extended v) {
          int32_t i = RoundIndex(v);
          if (i >= UnitsTextBase) i -= UnitsTextBase;
          return GetStringConstant(i);
        };
        Extended factor = 1;
        EvaluateConvertFactor(text(from), text(to), factor);
        S[slot] = factor;
      }
      ev.Top = slot;
      return true;
    }
    case fwIf: {
      if (!NeedEntries(ev, 5)) return true;
      const int32_t slot = ev.Top - 4;
      const Extended a = S[slot], b = S[slot + 1];
      S[slot] = a < b ? S[slot + 2] : a == b ? S[slot + 3] : S[slot + 4];
      ev.Top = slot;
      return true;
    }
    case fwListFunction:
      ListFunction(ev);
      return true;
    case fwArrayElement:
      ArrayElement(ev);
      return true;
    case fwExp: case fwLog10: case fwLn: case fwSin: case fwCos: case fwTan: case fwSqrt:
    case fwAbs: case fwArcSin: case fwArcCos: case fwArcTan: case fwSinh: case fwCosh:
    case fwTanh:
      ElementaryFunction(ev, code);
      return true;
    case 247:
      return UnaryFamily(ev);
    case 248: {
      if (!NeedEntries(ev, 1)) return true;
      const int r = UnitSystemTest(RoundIndex(S[ev.Top]));
      S[ev.Top] = r >= 0 ? static_cast<Extended>(r) : S[ev.Top - 1];
      return true;
    }
    case 249:
      return TwoArgumentFamily(ev);
    case 250:
      ThreeArgumentFamily(ev);
      return true;
    default:
      return false;
  }
}

}  // namespace kov
