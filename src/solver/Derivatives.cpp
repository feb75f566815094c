#include "solver/Derivatives.h"

#include <cfenv>
#include <cmath>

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

// The nodes of the sweep under way. The tape is sized before the forward run
// for the most nodes the code can make (one per word, and one more for a
// divisor carried to the equal sign), so recording a node is a plain store.
// A constant of the code makes no node: an operand below -1 stands for
// constant -2 - k, which carries no derivative.
struct TRecorder {
  TSweepNode* Nodes;
  const Extended* Constants;
  int32_t Count = 0;
  static int32_t Constant(int32_t k) { return -2 - k; }
  bool Active(int32_t k) const { return k >= 0 && Nodes[k].Active; }
  Extended Value(int32_t k) const { return k >= 0 ? Nodes[k].Value : Constants[-2 - k]; }
  int32_t Add(Extended value, int32_t a, Extended da, int32_t b, Extended db, int32_t variable) {
    const bool active = variable != 0 || Active(a) || Active(b);
    Nodes[Count] = TSweepNode{value, da, db, a < 0 ? -1 : a, b < 0 ? -1 : b, variable, active};
    return Count++;
  }
};

// The forward run; false when the sweep cannot serve this code.
bool Record(TProblemRec* p, TEquationRec* e, TRecorder& tape, int32_t& result) {
  const int32_t* const code = e->Code.data();
  const int32_t count = static_cast<int32_t>(e->Code.size());
  const int32_t constantCount = static_cast<int32_t>(e->Constants.size());
  const bool enhanced = Settings.Preferences.EnhancedConvergenceOff == 0;
  auto& S = Tape().Stack;
  int32_t constantCursor = 0;
  int32_t divisor = -1;  // the divisor of a division just before the last word
  bool divided = false;
  bool equalSeen = false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t w = code[i];
    if (w <= 0) {
      switch (w) {
        case cwConstant:
          if (constantCursor >= constantCount) return false;
          S.push_back(TRecorder::Constant(constantCursor++));
          break;
        case cwVariable: {
          const int32_t v = i + 1 < count ? code[++i] : 0;
          const TVariableRec* var = p->Var(v);
          if (!var || var->IsString) return false;
          S.push_back(tape.Add(var->Value, -1, 0, -1, 0, v));
          break;
        }
        case cwDegreesMark:
        case cwRadiansMark: {
          if (S.empty()) break;
          const Extended units = Settings.UnitSystem.RadiansPerAngleUnit;
          Extended f = 1;
          if (w == cwDegreesMark && units > 0.9L) f = RadiansPerDegree;
          else if (w == cwRadiansMark && units < 0.2L) f = 1 / RadiansPerDegree;
          else break;
          const int32_t a = S.back();
          S.back() = tape.Add(w == cwDegreesMark ? tape.Value(a) * RadiansPerDegree
                                            : tape.Value(a) / RadiansPerDegree,
                         a, f, -1, 0, 0);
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
    if (w == opNegate) {
      if (S.empty()) return false;
      const int32_t a = S.back();
      S.back() = tape.Add(-tape.Value(a), a, -1, -1, 0, 0);
      continue;
    }
    if (IsSweptFunction(w)) {
      if (S.empty() || CodeHandler(w)) return false;  // a handler of its own: not ours
      const int32_t a = S.back();
      const Extended x = tape.Value(a);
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
          r = w == fwLn ? std::log(x) : std::log10(x);
          d = w == fwLn ? 1 / x : 1 / (x * std::log(10.0L));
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
      S.back() = tape.Add(r, a, d, -1, 0, 0);
      continue;
    }
    if (w < opPlus || w > opPower || w == opNegate) return false;
    // The binary operators: Y (below) op X (top).
    if (S.size() < 2) return false;
    const int32_t bx = S.back();
    S.pop_back();
    const int32_t ay = S.back();
    const Extended X = tape.Value(bx), Y = tape.Value(ay);
    int32_t node;
    switch (w) {
      case opPlus:
        node = tape.Add(Y + X, ay, 1, bx, 1, 0);
        break;
      case opMinus:
        node = tape.Add(Y - X, ay, 1, bx, -1, 0);
        break;
      case opTimes:
        node = tape.Add(Y * X, ay, X, bx, Y, 0);
        break;
      case opDivide:
        if (X == 0) return false;
        node = tape.Add(Y / X, ay, 1 / X, bx, -Y / (X * X), 0);
        if (i + 1 == count - 1 && enhanced) {
          divisor = bx;
          divided = true;
        }
        break;
      case opPower: {
        Extended r;
        if (Y > 0) {
          r = PowerOfPositive(Y, X);
          node = tape.Add(r, ay, X * r / Y, bx, tape.Active(bx) ? r * std::log(Y) : 0, 0);
        } else if (Y < 0 && X == std::trunc(X) && !tape.Active(bx)) {
          r = std::fabs(X) > 1024 ? std::pow(Y, X) : 1;
          if (std::fabs(X) <= 1024) {
            const long long k = static_cast<long long>(X);
            for (long long j = 0; j < (k > 0 ? k : -k); ++j) r = k > 0 ? r * Y : r / Y;
          }
          node = tape.Add(r, ay, X * r / Y, bx, 0, 0);
        } else {
          return false;  // 0^x and the rest: difference quotients
        }
        break;
      }
      default: {  // opEquals
        if (equalSeen) return false;
        equalSeen = true;
        node = tape.Add(Y - X, ay, 1, bx, -1, 0);
        if (divided) {
          const Extended D = tape.Value(divisor);
          node = tape.Add(tape.Value(node) * D, node, D, divisor, tape.Value(node), 0);
        }
        break;
      }
    }
    S.back() = node;
  }
  if (S.size() != 1) return false;
  result = S.back();
  if (result < 0) result = tape.Add(tape.Value(result), -1, 0, -1, 0, 0);
  return true;
}

}  // namespace

Extended PowerOfPositive(Extended base, Extended exponent) {
  // A whole exponent is told by converting it, not by a library rounding:
  // x^2 and x^3 are the commonest powers in equations.
  const long long whole = std::fabs(exponent) <= 64 ? static_cast<long long>(exponent) : 0;
  if (whole == 2 && exponent == 2) return base * base;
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

bool SweepDerivatives(TProblemRec* p, TEquationRec* e, TDerivativeRow& row) {
  row.Variables.clear();
  row.Partials.clear();
  if (!p || !e || e->Code.empty() || e->Integrals) return false;
  const size_t most = e->Code.size() + 1;
  if (Tape().Nodes.size() < most) Tape().Nodes.resize(most);
  Tape().Stack.clear();
  if (Tape().Stack.capacity() < most) Tape().Stack.reserve(most);
  TRecorder tape{Tape().Nodes.data(), e->Constants.data()};
  // Flags raised before stay raised; those of the sweep itself are dropped.
  const int before = std::fetestexcept(FaultFlags);
  fexcept_t saved;
  if (before) {
    std::fegetexceptflag(&saved, FaultFlags);
    std::feclearexcept(FaultFlags);
  }
  int32_t top = -1;
  bool ok = Record(p, e, tape, top);
  if (ok) {
    const int32_t n = tape.Count;
    std::vector<Extended>& adjoint = Tape().Adjoint;
    if (static_cast<int32_t>(adjoint.size()) < n) adjoint.resize(n);
    std::fill(adjoint.begin(), adjoint.begin() + n, 0.0L);
    const size_t vars = static_cast<size_t>(p->Model.VariableCount) + 1;
    if (Tape().Seen.size() < vars) Tape().Seen.resize(vars, 0);
    Extended* const adj = adjoint.data();
    int32_t* const seen = Tape().Seen.data();
    adj[top] = 1;
    row.Residual = tape.Value(top);
    for (int32_t k = top; k >= 0; --k) {
      const TSweepNode& node = tape.Nodes[k];
      const Extended a = adj[k];
      if (a == 0 || !node.Active) continue;
      if (node.A >= 0) adj[node.A] += node.DA * a;
      if (node.B >= 0) adj[node.B] += node.DB * a;
      if (node.Variable > 0) {
        int32_t& at = seen[node.Variable];
        if (at == 0) {
          row.Variables.push_back(node.Variable);
          row.Partials.push_back(0);
          at = static_cast<int32_t>(row.Variables.size());
        }
        row.Partials[at - 1] += a;
      }
    }
    for (int32_t v : row.Variables) Tape().Seen[v] = 0;
    if (!std::isfinite(row.Residual)) ok = false;
    for (Extended d : row.Partials)
      if (!std::isfinite(d)) ok = false;
  }
  if (std::fetestexcept(FaultFlags)) {
    ok = false;
    std::feclearexcept(FaultFlags);
  }
  if (before) std::fesetexceptflag(&saved, FaultFlags);
  return ok;
}

}  // namespace kov
