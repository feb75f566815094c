#include "solver/Derivatives.h"

#include <cfenv>
#include <cmath>

#include "core/CheckedMath.h"
#include "core/CodeWords.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/Settings.h"
#include "solver/Evaluate.h"
#include "solver/SolveState.h"
#include "units/NamedConstants.h"

namespace kov {

namespace {

constexpr int FaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

inline TSweepTape& Tape() { return Solving.LinearWork.SweepTape; }

// The smooth built-in functions of one argument the sweep knows.
bool IsSweptFunction(int32_t w) {
  switch (w) {
    case fwExp:
    case fwLog10:
    case fwLn:
    case fwSin:
    case fwCos:
    case fwTan:
    case fwSqrt:
    case fwArcTan:
    case fwSinh:
    case fwCosh:
    case fwTanh:
      return true;
    default:
      return false;
  }
}

Extended RadiansPerAngle() { return Settings.UnitSystem.AngleUnit == 1 ? 1.0L : RadiansPerDegree; }

// The sweep under way. The tape is sized before the forward run for the most
// records and variable operands the code can make (one per word, and one
// more record for a divisor carried to the equal sign), so recording is a
// plain store. The stack holds values with where their adjoints are, so an
// operand's value is read where it lies.
struct TRecorder {
  TSweepNode* Nodes;
  TSweepOperand* Stack;
  Extended* Adjoint;  // cleared slot by slot as the records are made
  int32_t* Leaves;
  int32_t LeafBase;  // the adjoint slot of the first variable operand
  int32_t Count = 0;
  int32_t LeafCount = 0;
  int32_t Depth = 0;
  void Push(Extended value, int32_t at) {
    TSweepOperand& top = Stack[Depth++];
    top.Value = value;
    top.At = at;
  }
  const TSweepOperand& Pop() { return Stack[--Depth]; }
  TSweepOperand& Top() { return Stack[Depth - 1]; }
  int32_t Leaf(int32_t variable) {
    Leaves[LeafCount] = variable;
    Adjoint[LeafBase + LeafCount] = 0;
    return LeafBase + LeafCount++;
  }
  // The result of an operation: a record when an operand depends on some variable.
  TSweepOperand Unary(Extended value, const TSweepOperand& a, Extended da) {
    if (a.At < 0) return TSweepOperand{value, -1};
    Nodes[Count] = TSweepNode{da, 0, a.At, -1};
    Adjoint[Count] = 0;
    return TSweepOperand{value, Count++};
  }
  TSweepOperand Binary(Extended value, const TSweepOperand& a, Extended da, const TSweepOperand& b,
                       Extended db) {
    if (a.At < 0 && b.At < 0) return TSweepOperand{value, -1};
    Nodes[Count] = TSweepNode{da, db, a.At, b.At};
    Adjoint[Count] = 0;
    return TSweepOperand{value, Count++};
  }
};

// The forward run; false when the sweep cannot serve this code.
bool Record(TProblemRec* p, TEquationRec* e, TRecorder& tape) {
  const int32_t* const code = e->Code.data();
  const int32_t count = static_cast<int32_t>(e->Code.size());
  const Extended* const constants = e->Constants.data();
  const int32_t constantCount = static_cast<int32_t>(e->Constants.size());
  const bool enhanced = Settings.Preferences.EnhancedConvergenceOff == 0;
  int32_t constantCursor = 0;
  TSweepOperand divisor{0, -1};  // the divisor of a division just before the last word
  bool divided = false;
  bool equalSeen = false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t w = code[i];
    // The operands first, then the operators: the words of nearly every row.
    if (w == cwConstant) {
      if (constantCursor >= constantCount) return false;
      tape.Push(constants[constantCursor++], -1);
      continue;
    }
    if (w == cwVariable) {
      const int32_t v = i + 1 < count ? code[++i] : 0;
      const TVariableRec* var = p->Var(v);
      if (!var || var->IsString) return false;
      tape.Push(var->Value, tape.Leaf(v));
      continue;
    }
    if (static_cast<uint32_t>(w - opPlus) <= static_cast<uint32_t>(opPower - opPlus)) {
      if (w == opNegate) {
        if (tape.Depth == 0) return false;
        TSweepOperand& a = tape.Top();
        a = tape.Unary(-a.Value, a, -1);
        continue;
      }
      // The binary operators: Y (below) op X (top).
      if (tape.Depth < 2) return false;
      const TSweepOperand& x = tape.Pop();  // stays in place until the next push
      TSweepOperand& y = tape.Top();
      const Extended X = x.Value, Y = y.Value;
      switch (w) {
        case opPlus:
          y = tape.Binary(Y + X, y, 1, x, 1);
          break;
        case opMinus:
          y = tape.Binary(Y - X, y, 1, x, -1);
          break;
        case opTimes:
          y = tape.Binary(Y * X, y, X, x, Y);
          break;
        case opDivide:
          if (X == 0) return false;
          y = tape.Binary(Y / X, y, 1 / X, x, -Y / (X * X));
          if (i + 1 == count - 1 && enhanced) {
            divisor = x;
            divided = true;
          }
          break;
        case opPower: {
          Extended r;
          if (Y > 0) {
            r = PowerOfPositive(Y, X);
            y = tape.Binary(r, y, X * r / Y, x, x.At >= 0 ? r * std::log(Y) : 0);
          } else if (Y < 0 && X == std::trunc(X) && x.At < 0) {
            r = std::fabs(X) > 1024 ? std::pow(Y, X) : 1;
            if (std::fabs(X) <= 1024) {
              const long long k = static_cast<long long>(X);
              for (long long j = 0; j < (k > 0 ? k : -k); ++j) r = k > 0 ? r * Y : r / Y;
            }
            y = tape.Binary(r, y, X * r / Y, x, 0);
          } else {
            return false;  // 0^x and the rest: difference quotients
          }
          break;
        }
        default: {  // opEquals
          if (equalSeen) return false;
          equalSeen = true;
          y = tape.Binary(Y - X, y, 1, x, -1);
          if (divided) {
            const Extended D = divisor.Value, R = y.Value;
            y = tape.Binary(R * D, y, D, divisor, R);
          }
          break;
        }
      }
      continue;
    }
    if (w <= 0) {
      switch (w) {
        case cwDegreesMark:
        case cwRadiansMark: {
          if (tape.Depth == 0) break;
          const Extended units = Settings.UnitSystem.RadiansPerAngleUnit;
          Extended f = 1;
          if (w == cwDegreesMark && units > 0.9L) f = DecimalPi / 180;
          else if (w == cwRadiansMark && units < 0.2L) f = 180 / DecimalPi;
          else break;
          TSweepOperand& a = tape.Top();
          a = tape.Unary(w == cwDegreesMark ? a.Value * DecimalPi / 180 : a.Value * 180 / DecimalPi,
                         a, f);
          break;
        }
        default:
          return false;  // every other operand: the evaluator alone
      }
      continue;
    }
    if ((w >= 1 && w <= 4) || w == 12 || (w >= 13 && w <= 197) || (w >= 205 && w <= 207) ||
        w == 224)
      continue;  // parentheses, separators, SUM/PRODUCT markers
    if (!IsSweptFunction(w)) return false;
    if (tape.Depth == 0 || CodeHandler(w)) return false;  // a handler of its own: not ours
    TSweepOperand& a = tape.Top();
    const Extended x = a.Value;
    Extended r, d;
    switch (w) {
      case fwExp:
        if (!(std::fabs(x) <= 10000)) return false;
        r = std::exp(x);
        d = r;
        break;
      case fwLn:
      case fwLog10:
        if (!(x > 0)) return false;
        r = w == fwLn ? std::log(x) : Log10Of(x);
        d = w == fwLn ? 1 / x : 1 / (x * 2.3025851L);  // Log10Of's divisor
        break;
      case fwSqrt:
        if (!(x > 0)) return false;
        r = std::sqrt(x);
        d = 0.5L / r;
        break;
      case fwSin:
      case fwCos:
      case fwTan: {
        const Extended k = RadiansPerAngle();
        const Extended t = x * k;
        const Extended c = std::cos(t);
        if (w == fwSin) {
          r = std::sin(t);
          d = c * k;
        } else if (w == fwCos) {
          r = c;
          d = -std::sin(t) * k;
        } else {
          if (c == 0) return false;
          r = std::tan(t);
          d = k / (c * c);
        }
        break;
      }
      case fwArcTan: {
        const Extended k = RadiansPerAngle();
        r = std::atan(x) / k;
        d = 1 / ((1 + x * x) * k);
        break;
      }
      case fwSinh:
      case fwCosh:
        if (!(std::fabs(x) <= 10000)) return false;
        r = w == fwSinh ? std::sinh(x) : std::cosh(x);
        d = w == fwSinh ? std::cosh(x) : std::sinh(x);
        break;
      default: {  // fwTanh
        r = std::tanh(x);
        d = 1 - r * r;
        break;
      }
    }
    a = tape.Unary(r, a, d);
  }
  return tape.Depth == 1;
}

}  // namespace

Extended PowerOfWhole(Extended base, Extended exponent) {
  // A whole exponent is told by converting it, not by a library rounding.
  const long long whole = std::fabs(exponent) <= 64 ? static_cast<long long>(exponent) : 0;
  if (std::fabs(exponent) <= 64 && static_cast<Extended>(whole) == exponent) {
    // A negative power multiplies the reciprocal, so that it overflows (or
    // not) exactly where exp(exponent * ln base) does.
    long long k = whole >= 0 ? whole : -whole;
    Extended r = 1, b = exponent >= 0 ? base : 1 / base;
    for (; k > 0; k >>= 1) {
      if (k & 1) r *= b;
      if (k > 1) b *= b;
    }
    return r;
  }
  return std::exp(exponent * std::log(base));
}

namespace {

// The sweep itself; Residual (when given) receives the residual it computed.
bool Sweep(TProblemRec* p, TEquationRec* e, Extended* partial, std::vector<int32_t>& touched,
           Extended* residual) {
  if (!p || !e || e->Code.empty() || e->Integrals()) return false;
  TSweepTape& T = Tape();
  const size_t most = e->Code.size() + 1;
  if (T.Nodes.size() < most) T.Nodes.resize(most);
  if (T.Stack.size() < most) T.Stack.resize(most);
  if (T.Leaves.size() < most) T.Leaves.resize(most);
  if (T.Adjoint.size() < 2 * most) T.Adjoint.resize(2 * most);
  TRecorder tape{T.Nodes.data(), T.Stack.data(), T.Adjoint.data(), T.Leaves.data(),
                 static_cast<int32_t>(most)};
  // Flags raised before stay raised; those of the sweep itself are dropped.
  const int before = std::fetestexcept(FaultFlags);
  fexcept_t saved;
  if (before) {
    std::fegetexceptflag(&saved, FaultFlags);
    std::feclearexcept(FaultFlags);
  }
  const size_t firstTouched = touched.size();
  bool ok = Record(p, e, tape);
  if (ok) {
    const TSweepOperand result = tape.Top();
    if (residual) *residual = result.Value;
    Extended* const adj = T.Adjoint.data();
    Extended* const leaf = adj + tape.LeafBase;
    if (result.At >= 0) adj[result.At] = 1;
    // Backwards over the records, then over the variable operands: the
    // partials are summed over a variable's operands from the last to the
    // first (a first sum 0 + a is a itself).
    const TSweepNode* const nodes = T.Nodes.data();
    for (int32_t k = tape.Count - 1; k >= 0; --k) {
      const Extended a = adj[k];
      if (a == 0) continue;
      const TSweepNode& node = nodes[k];
      if (node.A >= 0) adj[node.A] += node.DA * a;
      if (node.B >= 0) adj[node.B] += node.DB * a;
    }
    for (int32_t j = tape.LeafCount - 1; j >= 0; --j) {
      const Extended a = leaf[j];
      if (a == 0) continue;
      Extended& sum = partial[T.Leaves[j]];
      if (sum == 0) touched.push_back(T.Leaves[j]);
      sum += a;
    }
    if (!std::isfinite(result.Value)) ok = false;
    for (size_t i = firstTouched; i < touched.size(); ++i)
      if (!std::isfinite(partial[touched[i]])) ok = false;
  }
  if (std::fetestexcept(FaultFlags)) {
    ok = false;
    std::feclearexcept(FaultFlags);
  }
  if (before) std::fesetexceptflag(&saved, FaultFlags);
  if (!ok) {
    for (size_t i = firstTouched; i < touched.size(); ++i) partial[touched[i]] = 0;
    touched.resize(firstTouched);
  }
  return ok;
}

}  // namespace

bool SweepDerivativesInto(TProblemRec* p, TEquationRec* e, Extended* partial,
                          std::vector<int32_t>& touched) {
  return Sweep(p, e, partial, touched, nullptr);
}

bool SweepDerivatives(TProblemRec* p, TEquationRec* e, TDerivativeRow& row) {
  row.Variables.clear();
  row.Partials.clear();
  if (!p) return false;
  TSweepTape& T = Tape();
  const size_t vars = static_cast<size_t>(p->Model.VariableCount) + 1;
  if (T.Sums.size() < vars) T.Sums.resize(vars, 0);
  if (T.Seen.size() < vars) T.Seen.resize(vars, 0);
  T.Touched.clear();
  const bool ok = Sweep(p, e, T.Sums.data(), T.Touched, &row.Residual);
  // Each variable once, in the order its sum was begun.
  for (int32_t v : T.Touched) {
    if (T.Seen[v]) continue;
    T.Seen[v] = 1;
    row.Variables.push_back(v);
    row.Partials.push_back(T.Sums[v]);
  }
  for (int32_t v : T.Touched) T.Sums[v] = 0, T.Seen[v] = 0;
  return ok;
}

}  // namespace kov
