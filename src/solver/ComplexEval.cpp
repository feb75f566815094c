#include "solver/ComplexEval.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/BuiltinFunctions.h"
#include "core/CodeWords.h"
#include "core/CheckedMath.h"
#include "core/FunctionTable.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"
#include "core/WorkspaceState.h"
#include "solver/Evaluate.h"
#include "solver/SolveState.h"
#include "solver/SpecialFns.h"

namespace kov {

namespace {

// The degree factor the trigonometric functions use (the decimal value, as
// the real-mode functions do).
constexpr Extended DegreeFactor = RadiansPerDegree;
constexpr Extended Ln10 = 2.302585092994045684017991454684364208L;

void Fail(int code, int helpContext = 0) {
  Run.ErrorCode = code;
  Run.PendingHelpContext = helpContext;
}

// Message 261 with the name of what complex mode cannot do.
void Refuse(const std::string& what) {
  SetMessageParam(1, what);
  Fail(msgNotForComplex);
}

bool AngleInDegrees() { return Settings.UnitSystem.AngleUnit == 0; }

// The name of the function that code Code with sub-code Sub stands for, as
// the function table has it ("" when none).
std::string FunctionName(int32_t code, int32_t sub) {
  BuildFunctionTable();
  for (int k = 1; k <= FunctionCount; ++k) {
    const TFunctionRec* f = Program.FunctionTable[k];
    if (f && f->Code == code && f->SubCode == sub) return f->UpperName;
  }
  return std::string();
}

long long SubCodeAt(const TEvaluation& ev, int32_t depth) {
  if (depth < 1 || depth > ev.Top) return 0;
  const Extended v = ev.Stack[depth];
  if (!(std::fabs(v) < 1E9L)) return 0;
  return RoundHalfAwayToLong(v);
}

// The entry at Depth as a pair.
inline void Get(const TEvaluation& ev, int32_t depth, Extended& re, Extended& im) {
  re = ev.Stack[depth];
  im = ev.Imag[depth];
}

inline void Put(TEvaluation& ev, int32_t depth, Extended re, Extended im) {
  ev.Stack[depth] = re;
  ev.Imag[depth] = im;
}

// Takes Count entries off both stacks (they are level).
inline void Drop(TEvaluation& ev, int32_t count) {
  ev.Top -= count;
  ev.ImagTop = ev.Top;
}

// sinh and cosh of a complex number from checked exponentials.
void ComplexSinhCosh(Extended x, Extended y, bool wantSinh, Extended& re, Extended& im) {
  const Extended ep = ExpChecked(x), em = ExpChecked(-x);
  const Extended sh = (ep - em) / 2, ch = (ep + em) / 2;
  if (wantSinh) {
    re = sh * std::cos(y);
    im = ch * std::sin(y);
  } else {
    re = ch * std::cos(y);
    im = sh * std::sin(y);
  }
}

// The single-argument functions of the complex table (arguments at the top).
void UnaryFunction(TEvaluation& ev, int32_t code) {
  if (ev.Top < 1) {
    Fail(msgSyntaxError);
    return;
  }
  Extended x, y, re = 0, im = 0;
  Get(ev, ev.Top, x, y);
  switch (code) {
    case fwExp:
      ComplexExp(y, x, re, im);
      break;
    case fwLog10:
    case fwLn:
      ComplexLn(y, x, re, im);
      if (Run.ErrorCode > 0) Run.PendingHelpContext = 0;
      if (code == fwLog10) {
        re /= Ln10;
        im /= Ln10;
      }
      break;
    case fwSin:
    case fwCos:
    case fwTan: {
      Solving.TrigFunctionUsed = 1;
      // Only the real part is an angle in the unit system's unit.
      const Extended a = AngleInDegrees() ? x * DegreeFactor : x;
      Extended sr, si, cr, ci;
      ComplexSin(y, a, sr, si);
      ComplexCos(y, a, cr, ci);
      if (code == fwSin) {
        re = sr;
        im = si;
      } else if (code == fwCos) {
        re = cr;
        im = ci;
      } else {
        ComplexDivide(ci, cr, si, sr, re, im);
      }
      break;
    }
    case fwSqrt:
      ComplexSqrt(y, x, re, im);
      break;
    case fwAbs:
      re = std::sqrt(x * x + y * y);
      im = 0;
      break;
    case fwArcSin: {
      // -i ln(iz + sqrt(1 - z^2))
      Extended zr, zi;
      ComplexMultiply(y, x, y, x, zr, zi);
      Extended sr, si;
      ComplexSqrt(-zi, 1 - zr, sr, si);
      Extended lr, li;
      ComplexLn(si + x, sr - y, lr, li);
      // In radians whatever the angle unit: the complex arcsine is the
      // logarithm's angle, not a converted one.
      re = li;
      im = -lr;
      Solving.TrigFunctionUsed = 1;
      break;
    }
    case fwSinh:
    case fwCosh:
      ComplexSinhCosh(x, y, code == fwSinh, re, im);
      break;
    case fwTanh: {
      Extended sr, si, cr, ci;
      ComplexSinhCosh(x, y, true, sr, si);
      ComplexSinhCosh(x, y, false, cr, ci);
      ComplexDivide(ci, cr, si, sr, re, im);
      break;
    }
    default:
      return;
  }
  Put(ev, ev.Top, re, im);
}

// Code 202: sub-code below the argument.
void ComplexNumberFunction(TEvaluation& ev) {
  if (ev.Top < 2) {
    Fail(msgSyntaxError);
    return;
  }
  const long long sub = SubCodeAt(ev, ev.Top - 1);
  Extended x, y, re = 0, im = 0;
  Get(ev, ev.Top, x, y);
  switch (sub) {
    case 1:  // REAL
      re = x;
      break;
    case 2:  // IMAG: the imaginary part, a real number
      re = y;
      break;
    case 3:  // MAGNITUDE
      re = std::sqrt(x * x + y * y);
      break;
    case 4:
    case 5:
    case 6: {  // ANGLE in the unit system's unit, ANGLEDEG, ANGLERAD
      Extended m, a;
      CartesianToPolar(m, a, x, y);
      if (sub == 4) re = a / Settings.UnitSystem.RadiansPerAngleUnit;
      else if (sub == 5) re = a * 180 / DecimalPi;
      else re = a;
      break;
    }
    case 7:  // CONJ
      re = x;
      im = -y;
      break;
    case 8: {  // CIS of the real part
      Solving.TrigFunctionUsed = 1;
      const Extended a = AngleInDegrees() ? x * DegreeFactor : x;
      re = std::cos(a);
      im = std::sin(a);
      break;
    }
    default:
      Fail(msgSyntaxError);
      return;
  }
  Put(ev, ev.Top - 1, re, im);
  Drop(ev, 1);
}

// Code 203: sub-code, magnitude, angle (in the unit system's unit).
void PolarToRectFunction(TEvaluation& ev) {
  if (ev.Top < 3) {
    Fail(msgSyntaxError);
    return;
  }
  Extended mr, mi, a, ai;
  Get(ev, ev.Top - 1, mr, mi);
  Get(ev, ev.Top, a, ai);
  Extended cr, ci;
  PolarToCartesian(cr, ci, 1, a * Settings.UnitSystem.RadiansPerAngleUnit);
  // A complex magnitude scales and turns the unit vector.
  Extended re, im;
  ComplexMultiply(ci, cr, mi, mr, re, im);
  Put(ev, ev.Top - 2, re, im);
  Drop(ev, 2);
}

// The refusals of functions that complex mode does not know. True when Code
// was refused (ErrorCode set; ReturnAt for those that stop at once).
bool RefuseFunction(TEvaluation& ev, int32_t code) {
  switch (code) {
    case fwUserFunction: {
      // A Procedure computes with real numbers: an input with an imaginary
      // part cannot reach it. Its inputs lie under the wanted output's
      // number and the routine's.
      const TRoutineRec* r = Routine(static_cast<int32_t>(RoundHalfAwayToLong(static_cast<double>(ev.Stack[ev.Top]))));
      if (!r || !r->IsProcedure()) return false;
      const int32_t last = ev.Top - 2;
      for (int32_t k = std::max<int32_t>(1, last - r->InputCount + 1); k <= last && k <= ev.ImagTop; ++k)
        if (ev.Imag[k] != 0) {
          Refuse("PROCEDURE " + r->Name + " (an argument with an imaginary part) is");
          ev.ReturnAt(-999);
          return true;
        }
      return false;
    }
    default: {
      // The sub-code lies under the arguments.
      const int32_t args = SubCodedOperandCount(code);
      const int32_t sub = args > 0 && code != fwBessel ? static_cast<int32_t>(SubCodeAt(ev, ev.Top - args)) : 0;
      const std::string name = ComplexRefusalName(code, sub);
      if (!name.empty()) {
        Refuse(name);
        // MIN and MAX, ARCCOS and ARCTAN end the loop on the error instead.
        if (code != fwListFunction && code != fwArcCos && code != fwArcTan) ev.ReturnAt(-999);
        return true;
      }
      if (code == fwThreeArgumentFamily && sub == 2 && ev.ImagTop >= ev.Top && ev.Imag[ev.Top] != 0) {
        Refuse("ConvertTemp");
        ev.ReturnAt(-999);
        return true;
      }
      return false;
    }
  }
}

bool ComplexFunctionHookImpl(TEvaluation& ev, int32_t code, bool after) {
  if (after) {
    // A function left to the real handlers: its result is real. An outside
    // procedure keeps its imaginary entries, and a Subprogram's call has
    // written its result's imaginary part (0 for one in real numbers).
    const bool keep = code == fwOutsideProcedure || code == fwModuleCall;
    if (!LevelImaginaryToValues(ev)) {
      ev.ReturnAt(-999);
      return true;
    }
    if (!keep && ev.Top >= 1) ev.Imag[ev.Top] = 0;
    return true;
  }
  return ComplexFunction(ev, code);
}

// Outside complex mode the complex-only functions are refused.
void RealModeComplexOnly(TEvaluation& ev, int32_t code) {
  Run.ErrorCode = msgComplexModeOnly;
  Run.PendingHelpContext = code == fwComplexFunction ? 207 : 0;
  ev.ReturnAt(-999);
}

}  // namespace

std::string ComplexRefusalName(int32_t code, int32_t sub) {
  switch (code) {
    case fwBessel:
      return "Bessel functions are ";
    case fwListFunction:
      return "PRINT, MIN and MAX are";
    case fwArcCos:
      return "ARCCOS is";
    case fwArcTan:
      return "ARCTAN is";
    case fwOneArgumentFamily: {
      static const char* const names[] = {
          "",          "ROUND",          "TRUNC",     "ARCCOSH",       "ARCSINH",    "ARCTANH",
          "STRINGVAL", "STRING$",        "ERF",       "ERFC",          "STEP",       "LOWERCASE$",
          "UPPERCASE$", "STRINGLEN",     "NTABLEROWS", "GAMMA_",       "FLOOR",      "SIGN",
          "DIAGRAMWIDTH", "DIAGRAMHEIGHT", "NLOOKUPCOLUMNS", "FACTORIAL", "EXTRACTFILENAME$",
          "UNITSOF$",  "TRIM$",          "CHR$",      "CEIL",          "NARRAYCOLUMNS", "NARRAYROWS",
          "NFILEROWS"};
      return sub >= 1 && sub <= 29 ? std::string(names[sub]) : FunctionName(code, sub);
    }
    case fwTwoArgumentFamily: {
      static const char* const names[] = {"", "CONCAT$", "STRINGPOS", "INTEGRALVALUE", "MOD",
                                          "UNCERTAINTYOF"};
      return sub >= 1 && sub <= 5 ? std::string(names[sub]) : FunctionName(code, sub);
    }
    case fwThreeArgumentFamily:
      if (sub == 3) return "RANDOM";
      if (sub == 4) return "RGB";
      return std::string();
    default:
      return std::string();
  }
}

bool ComplexOnlyFunction(int32_t code) { return code == fwComplexFunction || code == fwPolarToRect; }

bool LevelImaginaryToValues(TEvaluation& ev) {
  if (ev.Top > ImaginaryStackSize) {
    Fail(msgStackOverflow);
    return false;
  }
  if (ev.Top < 0) ev.Top = 0;
  while (ev.ImagTop < ev.Top) ev.Imag[++ev.ImagTop] = 0;
  ev.ImagTop = ev.Top;
  return true;
}

void ComplexOperand(TEvaluation& ev, int32_t word) {
  if (word == cwImaginaryUnit) {
    if (!LevelImaginaryToValues(ev) || ev.Top + 1 > ImaginaryStackSize) {
      Fail(msgStackOverflow);
      ev.ReturnAt(-999);
      return;
    }
    ++ev.Top;
    Put(ev, ev.Top, 0, 1);
    ev.ImagTop = ev.Top;
    return;
  }
  if (word != cwImaginaryVariable) return;
  const TEquationRec* e = ev.Equation;
  const int32_t count = e ? static_cast<int32_t>(e->Code.size()) : 0;
  // ev.Position is the index of the variable number that follows the word.
  const int32_t at = ev.Position;
  const int32_t v = at < count ? e->Code[static_cast<size_t>(at)] : 0;
  ev.Position = at + 1;
  const TProblemRec* p = Workspace.CurrentProblem;
  const TVariableRec* var = p ? p->Var(v) : nullptr;
  if (!var) {
    Run.ErrorText = "This equation refers to a variable that does not exist (number " +
                    std::to_string(v) + ").";
    Run.ErrorCode = msgTextInErrorText;
    return;
  }
  // The imaginary part of a complex variable follows the push of its real
  // part (-2 r, -12 i); it then belongs to the entry on top of the value
  // stack. Alone (an explicit part such as x_i written first), it is a real
  // number of its own.
  const bool paired = at >= 3 && e->Code[static_cast<size_t>(at - 3)] == cwVariable;
  if (paired && ev.Top >= 1) {
    ev.Top -= 1;
    const bool ok = LevelImaginaryToValues(ev);
    ev.Top += 1;
    if (!ok || ev.Top > ImaginaryStackSize) {
      Fail(msgStackOverflow);
      ev.ReturnAt(-999);
      return;
    }
    ev.Imag[ev.Top] = var->Value;
    ev.ImagTop = ev.Top;
    return;
  }
  if (!LevelImaginaryToValues(ev) || ev.Top + 1 > ImaginaryStackSize ||
      ev.Top + 1 > EvaluationStackSize) {
    Fail(msgStackOverflow);
    ev.ReturnAt(-999);
    return;
  }
  ++ev.Top;
  Put(ev, ev.Top, var->Value, 0);
  ev.ImagTop = ev.Top;
}

void ComplexPower(Extended yRe, Extended yIm, Extended xRe, Extended xIm, Extended& re,
                  Extended& im) {
  if (yRe == 0 && yIm == 0) {
    im = 0;
    // A zero base gives 0, also to the power 0; a negative power of it
    // divides by zero.
    if (xRe >= 0) re = 0;
    else {
      re = im = 0;
      Fail(msgDivisionByZero, 388);
    }
    return;
  }
  if (xIm == 0 && xRe == std::trunc(xRe) && std::fabs(xRe) <= 1024) {
    // Whole powers by repeated squaring: i^2 is exactly -1.
    long long n = static_cast<long long>(std::fabs(xRe));
    Extended br = yRe, bi = yIm, rr = 1, ri = 0;
    while (n > 0) {
      if (n & 1) ComplexMultiply(bi, br, ri, rr, rr, ri);
      n >>= 1;
      if (n > 0) ComplexMultiply(bi, br, bi, br, br, bi);
    }
    if (xRe < 0) ComplexDivide(ri, rr, 0, 1, rr, ri);
    re = rr;
    im = ri;
    return;
  }
  Extended lr, li;
  ComplexLn(yIm, yRe, lr, li);
  if (Run.ErrorCode > 0) {
    re = im = 0;
    return;
  }
  Extended pr, pi;
  ComplexMultiply(xIm, xRe, li, lr, pr, pi);
  ComplexExp(pi, pr, re, im);
}

void ComplexOperator(TEvaluation& ev, int32_t w) {
  if (!LevelImaginaryToValues(ev)) {
    ev.ReturnAt(-999);
    return;
  }
  if (w == opNegate) {
    if (ev.Top < 1) {
      Fail(msgSyntaxError);
      return;
    }
    Put(ev, ev.Top, -ev.Stack[ev.Top], -ev.Imag[ev.Top]);
    return;
  }
  if (ev.Top < 2) {
    ev.Top = ev.ImagTop = 0;
    Fail(msgSyntaxError);
    return;
  }
  Extended yr, yi, xr, xi, re = 0, im = 0;
  Get(ev, ev.Top - 1, yr, yi);
  Get(ev, ev.Top, xr, xi);
  switch (w) {
    case opPlus:
      re = yr + xr;
      im = yi + xi;
      break;
    case opMinus:
      re = yr - xr;
      im = yi - xi;
      break;
    case opTimes:
      ComplexMultiply(yi, yr, xi, xr, re, im);
      break;
    case opDivide:
      ComplexDivide(xi, xr, yi, yr, re, im);
      if (Run.ErrorCode == msgDivisionByZero) Run.PendingHelpContext = 388;
      break;
    case opPower:
      ComplexPower(yr, yi, xr, xi, re, im);
      break;
    case opEquals: {
      // The residual's scale comes from the part that gives the record's
      // residual: the imaginary part for the imaginary half of a split
      // equation, else the real part.
      TEquationRec* e = ev.Equation;
      const bool imaginaryHalf = e && e->ImaginaryResult == 1 && !e->ImaginaryPartFirst;
      const Extended top = imaginaryHalf ? xi : xr;
      if (e) e->Scale = top != 0 ? top : DefaultResidualScale;
      re = yr - xr;
      im = yi - xi;
      ev.EqualSeen = true;
      break;
    }
    default:
      return;
  }
  Put(ev, ev.Top - 1, re, im);
  Drop(ev, 1);
}

bool ComplexFunction(TEvaluation& ev, int32_t code) {
  if (RefuseFunction(ev, code)) return true;
  switch (code) {
    case fwComplexFunction:
    case fwPolarToRect:
    case fwExp:
    case fwLog10:
    case fwLn:
    case fwSin:
    case fwCos:
    case fwTan:
    case fwSqrt:
    case fwAbs:
    case fwArcSin:
    case fwSinh:
    case fwCosh:
    case fwTanh:
      break;
    default:
      return false;
  }
  if (!LevelImaginaryToValues(ev)) {
    ev.ReturnAt(-999);
    return true;
  }
  if (code == fwComplexFunction) ComplexNumberFunction(ev);
  else if (code == fwPolarToRect) PolarToRectFunction(ev);
  else UnaryFunction(ev, code);
  return true;
}

Extended ComplexResult(TEvaluation& ev, Extended realResult) {
  TEquationRec* e = ev.Equation;
  if (!e || e->ImaginaryResult != 1 || e->ImaginaryPartFirst) return realResult;
  if (ev.ImagTop != 1) {
    ev.Imag[1] = -999;
    Fail(msgSyntaxError);
    return realResult;
  }
  const Extended r = ev.Imag[1];
  const Extended s = e->Scale;
  e->RelativeResidual = std::fabs(s) > 1E-30L ? r / s : r;
  return r;
}

void InstallComplexEvaluation() {
  ComplexOperandHandler = &ComplexOperand;
  ComplexOperatorHandler = &ComplexOperator;
  ComplexFunctionHook = &ComplexFunctionHookImpl;
  ComplexResultHandler = &ComplexResult;
  if (!CodeHandler(fwComplexFunction)) SetCodeHandler(fwComplexFunction, &RealModeComplexOnly);
  if (!CodeHandler(fwPolarToRect)) SetCodeHandler(fwPolarToRect, &RealModeComplexOnly);
}

}  // namespace kov
