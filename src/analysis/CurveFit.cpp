/*
 * Fits curves to paired X and Y points by least squares, in two ways. The built-in forms are made
 * linear in their coefficients, gathered into normal equations and solved by one Gauss-Jordan
 * elimination; a typed equation is compiled, its names are matched to variables of the main
 * problem, and its coefficients are improved by damped iteration. DoCurveFit runs either way on a
 * TCurveFit object, while CurveFit1D serves a call with input and output arrays and uses just the
 * built-in forms and the orthogonal line. Elimination leaves the inverse in the matrix, and the
 * standard errors are read from its diagonal afterwards. Failures travel through Run.ErrorCode,
 * which evaluating a typed equation clears, so callers save it where it matters.
 */
#include "analysis/CurveFit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/Statements.h"
#include "core/CheckedMath.h"
#include "core/CodeWords.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/EquationError.h"
#include "solver/Evaluate.h"

namespace kov {

// Shared by every TCurveFit. Besides the choices a fit reads, it takes back the equation text cut
// to 255 characters, the compiled equation and the number of iterations used.
TCurveFitSettings CurveFitSettings;
static TStateRegistration curveFitSettingsEntry{StateObject("CurveFitSettings", "analysis/CurveFit.h", slAnalysis, CurveFitSettings)};

// ---- Gauss-Jordan ------------------------------------------------------------------------

TEliminationResult GaussJordanEliminate(Extended* A, int32_t Stride, int32_t N, Extended* B) {
  // Stride is the allocated row length, which may exceed N, so a small system can sit in the
  // corner of a larger matrix.
  auto at = [A, Stride](int32_t r, int32_t c) -> Extended& {
    return A[static_cast<size_t>(r) * static_cast<size_t>(Stride) + static_cast<size_t>(c)];
  };
  // Per column: -1 not yet a pivot, 0 used once.
  std::vector<int32_t> used(static_cast<size_t>(N), -1);
  // Row exchanges made on the way, kept so that the matching column exchanges can be undone at the
  // end.
  std::vector<std::pair<int32_t, int32_t>> pivots;
  pivots.reserve(static_cast<size_t>(N));
  // Each pass takes the largest remaining entry as pivot and clears its column in all other rows.
  // With A = [[2,3],[3,5]] and B = [5,8] the first pivot is the 5, then 0.2; B ends as [1,1] and A
  // as its inverse [[5,-3],[-3,2]].
  for (int32_t pass = 0; pass < N; ++pass) {
    Extended big = 0;
    int32_t row = -1, col = -1;
    for (int32_t j = 0; j < N; ++j) {
      if (used[static_cast<size_t>(j)] == 0) continue;
      for (int32_t c = 0; c < N; ++c) {
        const int32_t u = used[static_cast<size_t>(c)];
        if (u == -1) {
          // The comparison admits a zero entry, so a remainder of zeros still yields a pivot
          // position and is turned away by the zero test below. NaN fails the comparison and
          // leaves col at -1.
          if (std::fabs(at(j, c)) >= big) {
            big = std::fabs(at(j, c));
            row = j;
            col = c;
          }
        } else if (u > 0) {
          return TEliminationResult::PivotColumnTwice;
        }
      }
    }
    // Nothing but NaNs left: no entry can serve as a pivot.
    if (col < 0) return TEliminationResult::ZeroPivot;
    ++used[static_cast<size_t>(col)];
    // Brings the pivot onto the diagonal. B must follow the same exchange, or its values would
    // belong to other equations.
    if (row != col) {
      for (int32_t c = 0; c < N; ++c) std::swap(at(row, c), at(col, c));
      std::swap(B[row], B[col]);
    }
    pivots.emplace_back(row, col);
    const int32_t p = col;
    if (at(p, p) == 0) return TEliminationResult::ZeroPivot;
    const Extended inv = 1 / at(p, p);
    // Writing 1 here before the row is scaled leaves 1/pivot in this place, which is how the
    // inverse grows inside A without a second matrix.
    at(p, p) = 1;
    for (int32_t c = 0; c < N; ++c) at(p, c) *= inv;
    B[p] *= inv;
    for (int32_t r = 0; r < N; ++r) {
      if (r == p) continue;
      const Extended d = at(r, p);
      // Cleared before the subtraction, so the place ends up holding this row's part of the
      // inverse, minus d times the scaled pivot, instead of zero.
      at(r, p) = 0;
      for (int32_t c = 0; c < N; ++c) at(r, c) -= d * at(p, c);
      B[r] -= d * B[p];
    }
  }
  // The row exchanges left the columns of the inverse permuted. They are undone last to first,
  // since exchanges that share an index do not commute. The solution in B needs no such step.
  for (auto it = pivots.rbegin(); it != pivots.rend(); ++it) {
    if (it->first == it->second) continue;
    for (int32_t r = 0; r < N; ++r) std::swap(at(r, it->first), at(r, it->second));
  }
  return TEliminationResult::Solved;
}

// On success Matrix is replaced by its inverse, which callers use for standard errors. On a
// singular matrix Run.ErrorCode is set, Solution is left as it was and Matrix is left partly
// eliminated. RightSide is copied first and stays unchanged.
void GaussJordanSolve(int32_t Kind, TFitMatrix& Matrix, int32_t N, Extended* Solution,
                      const Extended* RightSide) {
  std::array<Extended, MaxFitCoefficients> b{};
  N = std::clamp<int32_t>(N, 0, MaxFitCoefficients);
  std::copy(RightSide, RightSide + N, b.begin());
  if (GaussJordanEliminate(&Matrix[0][0], MaxFitCoefficients, N, b.data()) !=
      TEliminationResult::Solved) {
    ThrottledBeep();
    Run.ErrorCode = msgSingularity;
    return;
  }
  std::copy(b.begin(), b.begin() + N, Solution);
  // These two forms are solved for the logarithm of their first coefficient, so it is turned back
  // here. Callers receive a0 itself, not ln a0.
  if (Kind == fitExponential || Kind == fitPower)
    Solution[0] = std::exp(Solution[0]);
  else if (Kind < fitPolynomial || Kind > fitBivariate)
    ThrottledBeep();
}

// ---- Statistics ----------------------------------------------------------------------------

namespace {

bool LogKind(int32_t kind) { return kind == fitExponential || kind == fitPower; }

}  // namespace

// Residuals are predicted minus observed, so a positive Bias means the curve lies too high. For
// YHat = 1, 2, 3 and Y = 1, 2, 4 the Bias is -1/3 and Rms is sqrt(1/2), about 0.707. If the
// lengths differ, the surplus values are ignored.
TFitStatistics FitStatisticsOf(int32_t Kind, const std::vector<Extended>& YHat,
                               const std::vector<Extended>& Y) {
  TFitStatistics s;
  const size_t n = std::min(YHat.size(), Y.size());
  if (n == 0) {
    s.Bias = s.Rms = s.LogRms = s.RSquared = BlankValue;
    s.RmsDefined = s.RSquaredDefined = false;
    return s;
  }
  const Extended count = static_cast<Extended>(n);
  Extended bias = 0, squares = 0, logSquares = 0, mean = 0;
  for (size_t k = 0; k < n; ++k) {
    const Extended r = YHat[k] - Y[k];
    bias += r;
    squares += r * r;
    // Exponential and power fits minimise the error of ln Y, so a second residual sum and the mean
    // are kept on that scale.
    if (LogKind(Kind)) {
      const Extended l = std::log(YHat[k]) - std::log(Y[k]);
      logSquares += l * l;
      mean += std::log(Y[k]);
    } else {
      mean += Y[k];
    }
  }
  s.Bias = bias / count;
  mean /= count;
  // The divisor is the number of points less one, so a single point has a Bias but no Rms.
  if (n < 2) {
    s.Rms = s.LogRms = BlankValue;
    s.RmsDefined = false;
  } else {
    s.Rms = std::sqrt(squares / (count - 1));
    s.LogRms = LogKind(Kind) ? std::sqrt(logSquares / (count - 1)) : 0;
  }
  if (Kind == fitUserEquation) return s;  // R2 is not computed for a typed equation
  auto g = [Kind](Extended v) { return LogKind(Kind) ? std::log(v) : v; };
  // All dependent values equal: no variation for the fit to explain.
  bool allEqual = true;
  // Compared on the scale of the fit. Without this test total would be zero and R2 a division by
  // zero.
  for (size_t k = 1; k < n && allEqual; ++k) allEqual = g(Y[k]) == g(Y[0]);
  if (allEqual) {
    s.RSquared = BlankValue;
    s.RSquaredDefined = false;
    return s;
  }
  Extended regression = 0, total = 0;
  for (size_t k = 0; k < n; ++k) {
    regression += (g(YHat[k]) - mean) * (g(YHat[k]) - mean);
    total += (g(Y[k]) - mean) * (g(Y[k]) - mean);
  }
  // A percentage: the variation of the predictions about the mean over that of the data. It is
  // held at 100, because the ratio can pass 1 when the predictions vary more than the data.
  s.RSquared = 100 * std::min<Extended>(regression / total, 1);
  return s;
}

// Gives 0 when every measure asked for is defined. Rms is tested first, so its message wins when
// both are undefined, and it is the one that takes parameters.
int32_t UndefinedStatisticMessage(const TFitStatistics& S, bool WantRms, bool WantRSquared,
                                  int32_t Points, int32_t MinimumPoints) {
  if (WantRms && !S.RmsDefined) {
    SetMessageParam(1, std::to_string(Points));
    SetMessageParam(2, std::to_string(MinimumPoints));
    return msgFitRmsUndefined;
  }
  if (WantRSquared && !S.RSquaredDefined) return msgFitRSquaredUndefined;
  return 0;
}

// ---- Normal equations of the linearised forms -------------------------------------------------

bool CheckFitDomain(int32_t Kind, const Extended* X, const Extended* Y, int32_t N) {
  // Stops at the first point whose logarithm the form would need but cannot have. Since the tests
  // ask for greater than zero, NaN is refused there as well as zero and negative values.
  for (int32_t k = 0; k < N; ++k) {
    const bool ok = Kind == fitExponential ? Y[k] > 0
                    : Kind == fitPower     ? X[k] > 0 && Y[k] > 0
                    : Kind == fitLogarithmic ? X[k] > 0
                                            : true;
    if (ok) continue;
    Run.ErrorCode = msgNegativeToFractionalPower;
    Run.ErrorText = MessageText(msgNegativeToFractionalPower);
    DisplayMessage(Run.ErrorText, 0, true);
    return false;
  }
  return true;
}

// Expects points that have passed CheckFitDomain, because it takes logarithms without testing. For
// the straight line through (1,2) and (2,3) it gives the matrix [[2,3],[3,5]] and right side
// [5,8], whose solution is a0 = 1, a1 = 1.
void AccumulateNormalEquations(int32_t Kind, int32_t M, const Extended* X, const Extended* Y,
                               int32_t N, TFitMatrix& Matrix, Extended* RightSide) {
  for (int32_t r = 0; r < M; ++r)
    for (int32_t c = 0; c < M; ++c) Matrix[static_cast<size_t>(r)][static_cast<size_t>(c)] = 0;
  for (int32_t r = 0; r < M; ++r) RightSide[r] = 0;
  std::array<Extended, 2 * MaxFitCoefficients> power{};
  for (int32_t k = 0; k < N; ++k) {
    // The substitutions that make each form a straight line: ln Y against X for exponential, ln Y
    // against ln X for power, Y against ln X for logarithmic.
    const Extended u = Kind == fitPower || Kind == fitLogarithmic ? std::log(X[k]) : X[k];
    const Extended w = Kind == fitExponential || Kind == fitPower ? std::log(Y[k]) : Y[k];
    power[0] = 1;
    // The matrix entry at r, c needs the power r + c, so the highest one is 2*M - 2.
    for (int32_t p = 1; p <= 2 * M - 2; ++p) power[static_cast<size_t>(p)] = power[static_cast<size_t>(p - 1)] * u;
    for (int32_t r = 0; r < M; ++r) {
      for (int32_t c = 0; c < M; ++c)
        Matrix[static_cast<size_t>(r)][static_cast<size_t>(c)] += power[static_cast<size_t>(r + c)];
      RightSide[r] += power[static_cast<size_t>(r)] * w;
    }
  }
}

Extended BuiltinFormValue(int32_t Kind, int32_t Order, const Extended* Coef, Extended X) {
  switch (Kind) {
    case fitPolynomial:
    case fitBivariate: {
      Extended v = 0;
      // Nested multiplication from the highest coefficient down. With coefficients 1, 2, 3 and X =
      // 2, v goes 6, then 16, and the constant makes it 17.
      for (int32_t i = Order; i >= 1; --i) v = (v + Coef[i]) * X;
      return v + Coef[0];
    }
    case fitExponential:
      return Coef[0] * std::exp(Coef[1] * X);
    case fitPower:
      return X > 0 ? Coef[0] * std::exp(Coef[1] * std::log(X)) : 0;
    case fitLogarithmic:
      return Coef[0] + Coef[1] * std::log(X);
    default:
      return 0;
  }
}

// ---- The fit of a set of points ---------------------------------------------------------------

namespace {

// Null for index 0, which stands for a name not found in the equation, and when there is no main
// problem. Callers must test the result.
TVariableRec* MainVar(int32_t index) {
  return Workspace.MainProblem && index > 0 ? Workspace.MainProblem->Var(index) : nullptr;
}

}  // namespace

// Returns false just when a point lies outside the domain of the form. A typed equation returns
// true at once with no matrix built, since MarquardtStep makes its own. The polynomial order is
// held to 0 through 6 here.
bool TCurveFit::BuildNormalEquations() {
  FitKind = CurveFitSettings.FitKind;
  if (FitKind == fitPolynomial) PolyOrder = std::clamp<int32_t>(CurveFitSettings.PolyOrder, 0, 6);
  if (FitKind < fitPolynomial || FitKind > fitLogarithmic) return true;
  const int32_t m = FitKind == fitPolynomial ? PolyOrder + 1 : 2;
  CoefNumber.fill(-1);
  for (int32_t i = 0; i < m && i < MaxUserCoefficients; ++i) CoefNumber[static_cast<size_t>(i)] = i;
  const int32_t n = static_cast<int32_t>(std::min(XData.size(), YData.size()));
  if (!CheckFitDomain(FitKind, XData.data(), YData.data(), n)) return false;
  AccumulateNormalEquations(FitKind, m, XData.data(), YData.data(), n, NormalMatrix,
                            RightSide.data());
  return true;
}

// For a typed equation this works through the live variables: it overwrites the values of X and Y
// and clears Run.ErrorCode, and the coefficients are whatever their variables hold at that moment.
// With Y set to 0, the equation Y = 3*X at X = 2 evaluates to -6, and the sign change gives 6.
Extended TCurveFit::YPredicted(Extended X) {
  if (FitKind != fitUserEquation) return BuiltinFormValue(FitKind, PolyOrder, Coef.data(), X);
  TEquationRec* e = CurveFitSettings.UserEquationRec.get();
  TVariableRec* x = MainVar(XVariable);
  TVariableRec* y = MainVar(YVariable);
  if (!e || !x || !y) return 0;
  x->Value = X;
  y->Value = 0;
  Run.ErrorCode = 0;
  // The compiled equation gives its left side minus its right side: Y - f(X).
  return -EvaluateEquation(e, 0);
}

void TCurveFit::FitStatistics() {
  const size_t n = std::min(XData.size(), YData.size());
  std::vector<Extended> yHat(n);
  for (size_t k = 0; k < n; ++k) yHat[k] = YPredicted(XData[k]);
  std::vector<Extended> y(YData.begin(), YData.begin() + static_cast<std::ptrdiff_t>(n));
  Statistics = FitStatisticsOf(FitKind, yHat, y);
  // Showing a warning about an undefined measure must not turn a finished fit into a failed one,
  // so the code is put back afterwards.
  const int32_t saved = Run.ErrorCode;
  if (const int32_t code = UndefinedStatisticMessage(Statistics, true, FitKind != fitUserEquation,
                                                     static_cast<int32_t>(n), 2))
    DisplayMessage(MessageText(code), 1, false);
  Run.ErrorCode = saved;
}

// P counts from 1 and L is the length. In "a1*x" the token at P = 1, L = 2 stands alone; in "ba1"
// the same token at P = 2 does not, as a letter precedes it.
bool IsStandaloneToken(const std::string& Text, int32_t P, int32_t L) {
  // strchr also finds the terminating zero of the list, so a zero character has to be ruled out
  // separately.
  auto separator = [](char c) { return std::strchr("\t */+-=^()", c) != nullptr && c != '\0'; };
  const int32_t len = static_cast<int32_t>(Text.size());
  if (P < 1 || P + L - 1 > len) return false;
  const bool before = P == 1 || separator(Text[static_cast<size_t>(P - 2)]);
  const bool after = P + L - 1 == len || separator(Text[static_cast<size_t>(P + L - 1)]);
  return before && after;
}

// Turns "y=a0+a1*x" into "y=a0!+a1!*x". The added mark is what MapUserEqnVariables recognises a
// coefficient by. A longer name such as a10 is left alone because its second digit is no
// separator.
std::string MarkCoefficientNames(const std::string& Text) {
  std::string t = TrimText(Text);
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if ((c == 'a' || c == 'A') && i + 1 < t.size() &&
        (std::isdigit(static_cast<unsigned char>(t[i + 1])) || t[i + 1] == Settings.DecimalSeparator) &&
        IsStandaloneToken(t, static_cast<int32_t>(i) + 1, 2)) {
      t.insert(i + 2, "!");
      // Steps past the letter, the digit and the inserted mark.
      i += 3;
    } else {
      ++i;
    }
  }
  return t;
}

bool TCurveFit::CheckUserEqn() {
  Workspace.CurrentRoutine = 0;
  // The names in the typed equation are to be resolved in the main problem, where MainVar later
  // looks them up by index.
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  std::string text = CurveFitSettings.UserEquation.substr(0, 255);
  CurveFitSettings.UserEquation = text;
  Run.ErrorCode = 0;
  bool ok = true;
  std::string marked = MarkCoefficientNames(text);
  // Kept and put back around the compile, so that the caller's current equation is not changed by
  // it.
  TEquationRec* const current = Workspace.CurrentEquation;
  // Set just for this one translation. The result is then picked up as a detached equation instead
  // of one belonging to a line of the problem.
  Compilation.DetachedCompile = true;
  TranslateStatement(marked, -1, -1, -1);
  Compilation.DetachedCompile = false;
  Workspace.CurrentEquation = current;
  // A compile can also end with no error code and no equation; that case is reported as a syntax
  // error.
  if (Run.ErrorCode > 0 || !Compilation.DetachedEquation) {
    ok = false;
    if (Compilation.DetachedEquation) FreeDetachedEquation();
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgSyntaxError;
    ShowEquationError(Run.ErrorCode, -1, -1, -1);
    return false;
  }
  // Ownership passes to the shared settings, so the record outlives this object and DoCurveFit
  // does not compile it again while it is held.
  CurveFitSettings.UserEquationRec = std::shared_ptr<TEquationRec>(TakeDetachedEquation());
  MapUserEqnVariables(ok);
  return ok;
}

// Finds X, Y and the coefficients by walking the compiled code. Any other variable is an error,
// since the fit would have no value to give it. The flag ok is lowered on failure and not raised,
// so the caller sets it to true beforehand.
void TCurveFit::MapUserEqnVariables(bool& ok) {
  XVariable = YVariable = 0;
  CoefVariable.fill(0);
  CoefNumber.fill(-1);
  const TEquationRec* e = CurveFitSettings.UserEquationRec.get();
  auto fail = [&ok](int32_t code) {
    ok = false;
    Run.ErrorCode = code;
    DisplayMessage(MessageText(code), 0, true);
  };
  if (e) {
    const std::vector<int32_t>& code = e->Code;
    for (size_t i = 0; i < code.size(); ++i) {
      if (code[i] != cwVariable || i + 1 >= code.size()) continue;
      // The word after cwVariable is the variable's index. Advancing i here keeps that index from
      // being read as a code word itself.
      const int32_t index = code[++i];
      const TVariableRec* v = MainVar(index);
      if (!v) continue;
      const std::string upper = NameKey(v->Name);
      if (upper == NameKey(XAxisName)) {
        XVariable = index;
      } else if (upper == NameKey(YAxisName)) {
        YVariable = index;
      } else if (upper.size() == 3 && upper[0] == 'A' &&
                 std::isdigit(static_cast<unsigned char>(upper[1])) && upper[2] == '!') {
        CoefVariable[static_cast<size_t>(upper[1] - '0')] = index;
      } else {
        SetMessageParam(1, v->Name);
        fail(msgUnrecognizedVariable);
        return;
      }
    }
  }
  if (XVariable == 0) {
    SetMessageParam(1, XAxisName);
    fail(msgFitWithoutIndependent);
    return;
  }
  if (YVariable == 0) {
    SetMessageParam(1, YAxisName);
    SetMessageParam(2, XAxisName);
    fail(msgFitWithoutDependent);
    return;
  }
  // Packs the coefficients in use without gaps. An equation with a0 and a2 gives CoefCount = 2 and
  // CoefNumber = 0, 2, so parameter 1 of the fit is a2.
  CoefCount = 0;
  for (int32_t d = 0; d < MaxUserCoefficients; ++d)
    if (CoefVariable[static_cast<size_t>(d)] != 0) CoefNumber[static_cast<size_t>(CoefCount++)] = d;
  if (CoefCount == 0) fail(msgFitWithoutParameters);
}

// Goes from a position in the packed list to the digit in the name, and from there to the
// variable. An unused position gives 0, which MainVar answers with null.
int32_t TCurveFit::ParameterVariable(int32_t i) const {
  const int32_t d = CoefNumber[static_cast<size_t>(i)];
  return d >= 0 ? CoefVariable[static_cast<size_t>(d)] : 0;
}

// True also for a value exactly on a limit, not just beyond it. MarquardtStep relies on this to
// report a coefficient that came to rest on its bound.
bool TCurveFit::ClampToLimits(int32_t i, Extended& value) {
  const TVariableRec* v = MainVar(ParameterVariable(i));
  if (!v) return false;
  if (value <= v->Lower) {
    value = v->Lower;
    return true;
  }
  if (value >= v->Upper) {
    value = v->Upper;
    return true;
  }
  return false;
}

// Slopes by central differences: each coefficient is moved to both sides and the model evaluated
// again. For a = 2 the values are 1.99 and 2.01 and the difference is divided by 0.02.
void TCurveFit::ModelDerivatives(int32_t k, Extended& yHat, std::vector<Extended>& dyda) {
  const Extended x = XData[static_cast<size_t>(k)];
  yHat = YPredicted(x);
  for (int32_t i = 0; i < CoefCount; ++i) {
    TVariableRec* v = MainVar(ParameterVariable(i));
    if (!v) continue;
    const Extended a = v->Value;
    // Near zero a relative step would vanish, so a fixed one is used. For a negative coefficient
    // lo lies above hi, which does no harm, as both differences in the quotient change sign.
    Extended lo = std::fabs(a) <= 1E-6L ? a - 1E-6L : a * 0.995L;
    Extended hi = std::fabs(a) <= 1E-6L ? a + 1E-6L : a * 1.005L;
    ClampToLimits(i, lo);
    ClampToLimits(i, hi);
    v->Value = lo;
    const Extended yLo = YPredicted(x);
    v->Value = hi;
    const Extended yHi = YPredicted(x);
    // The quotient uses the distance left after the limits have cut the step. When they leave
    // none, the 1 merely avoids a division by zero; CurvatureMatrix removes that coefficient
    // through fixed_.
    dyda[static_cast<size_t>(i)] = hi == lo ? 1 : (yHi - yLo) / (hi - lo);
    fixed_[static_cast<size_t>(i)] = hi == lo;
    // Restored before the next coefficient is moved, so that each slope is taken at the same
    // point.
    v->Value = a;
  }
}

// Sums slope products into alpha, slope times residual into beta and squared residuals into
// chiSquare. The trial values stay in the variables on return, whether or not the caller accepts
// them.
void TCurveFit::CurvatureMatrix(const std::vector<Extended>& trial, TFitMatrix& alpha,
                                std::vector<Extended>& beta, Extended& chiSquare) {
  const int32_t n = CoefCount;
  for (int32_t i = 0; i < n; ++i)
    if (TVariableRec* v = MainVar(ParameterVariable(i))) v->Value = trial[static_cast<size_t>(i)];
  for (auto& row : alpha) row.fill(0);
  beta.assign(static_cast<size_t>(n), 0);
  chiSquare = 0;
  std::vector<Extended> dyda(static_cast<size_t>(n), 0);
  fixed_.assign(static_cast<size_t>(n), false);
  for (int32_t k = 0; k < PointCount; ++k) {
    Extended yHat = 0;
    ModelDerivatives(k, yHat, dyda);
    const Extended r = YData[static_cast<size_t>(k)] - yHat;
    for (int32_t j = 0; j < n; ++j) {
      for (int32_t c = 0; c <= j; ++c)
        alpha[static_cast<size_t>(j)][static_cast<size_t>(c)] +=
            dyda[static_cast<size_t>(j)] * dyda[static_cast<size_t>(c)];
      beta[static_cast<size_t>(j)] += r * dyda[static_cast<size_t>(j)];
    }
    chiSquare += r * r;
  }
  // The sums filled the lower triangle; the matrix is symmetric, so the rest is copied.
  for (int32_t j = 1; j < n; ++j)
    for (int32_t c = 0; c < j; ++c)
      alpha[static_cast<size_t>(c)][static_cast<size_t>(j)] = alpha[static_cast<size_t>(j)][static_cast<size_t>(c)];
  // A coefficient that its limits hold fixed takes no part in the step:
  // coupled to the others it would pull them off their best values.
  for (int32_t j = 0; j < n; ++j) {
    if (!fixed_[static_cast<size_t>(j)]) continue;
    for (int32_t c = 0; c < n; ++c)
      alpha[static_cast<size_t>(j)][static_cast<size_t>(c)] = alpha[static_cast<size_t>(c)][static_cast<size_t>(j)] = 0;
    // The 1 keeps the matrix solvable after its row and column were cleared, and the zero in beta
    // makes this coefficient's step zero.
    alpha[static_cast<size_t>(j)][static_cast<size_t>(j)] = 1;
    beta[static_cast<size_t>(j)] = 0;
  }
}

// One trial of the damped iteration, or with final set, the closing pass that yields the
// covariance. A large lambda gives short, cautious steps; a small one approaches the undamped
// solution.
void TCurveFit::MarquardtStep(int32_t n, Extended& lambda, Extended& chiSquare, bool final,
                              std::vector<Extended>& a) {
  // A negative lambda asks for a first start: matrix, gradient and error are taken at the initial
  // guesses. The same call then goes on to try a step.
  if (lambda < 0) {
    lambda = 0.001L;
    CurvatureMatrix(a, alpha_, beta_, chiSquare);
    oldChiSquare_ = chiSquare;
    trial_ = a;
  }
  // Solving overwrites its matrix, while alpha_ is needed again with another lambda if the step is
  // rejected.
  TFitMatrix c = alpha_;
  // The last step's matrix is the covariance of the fit: without the
  // damping, which would shrink the standard errors by the last lambda.
  if (!final)
    for (int32_t j = 0; j < n; ++j) c[static_cast<size_t>(j)][static_cast<size_t>(j)] *= 1 + lambda;
  std::vector<Extended> g = beta_;
  std::vector<Extended> delta(static_cast<size_t>(n), 0);
  GaussJordanSolve(fitUserEquation, c, n, delta.data(), g.data());
  if (Run.ErrorCode >= 1) return;
  if (!final) {
    for (int32_t i = 0; i < n; ++i) {
      Extended t = a[static_cast<size_t>(i)] + delta[static_cast<size_t>(i)];
      ClampToLimits(i, t);
      trial_[static_cast<size_t>(i)] = t;
    }
    TFitMatrix curvature{};
    std::vector<Extended> gradient;
    CurvatureMatrix(trial_, curvature, gradient, chiSquare);
    // An improvement is taken over and the damping cut to a tenth. Otherwise the damping grows
    // tenfold and a stays put; resetting chiSquare lets MarquardtFit see a rejection as no change.
    if (chiSquare < oldChiSquare_) {
      lambda *= 0.1L;
      oldChiSquare_ = chiSquare;
      alpha_ = curvature;
      beta_ = gradient;
      a = trial_;
    } else {
      lambda *= 10;
      chiSquare = oldChiSquare_;
    }
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    Extended v = a[static_cast<size_t>(i)];
    if (!ClampToLimits(i, v)) continue;
    a[static_cast<size_t>(i)] = v;
    TVariableRec* var = MainVar(ParameterVariable(i));
    if (var) {
      var->Value = v;
      // Drops the mark added for compiling, so a1! is shown as a1.
      SetMessageParam(1, var->Name.substr(0, 2));
      SetMessageParam(2, FormatNumber(v, var->Format));
      DisplayMessage(MessageText(msgConstrainedByBound), 4, true);
    }
    // One message is enough: the first coefficient found on a limit is reported and the search
    // ends.
    break;
  }
  covariance_ = c;
  // Handed over as the inverse matrix, in the same place where the built-in forms leave theirs, so
  // DoCurveFit can compute standard errors one way for both.
  NormalMatrix = c;
}

// Starts from the Guess of each coefficient's variable and repeats MarquardtStep until the gains
// become small, steps keep failing, the iteration limit is passed or an error arises.
void TCurveFit::MarquardtFit() {
  const int32_t n = CoefCount;
  std::vector<Extended> a(static_cast<size_t>(n), 0);
  for (int32_t i = 0; i < n; ++i)
    if (const TVariableRec* v = MainVar(ParameterVariable(i))) a[static_cast<size_t>(i)] = v->Guess;
  Extended lambda = -1, chiSquare = 0;
  MarquardtStep(n, lambda, chiSquare, false, a);
  int32_t count = 0, streak = 0;
  bool stop = false;
  do {
    ++count;
    const Extended previous = chiSquare;
    MarquardtStep(n, lambda, chiSquare, false, a);
    // The third small gain stops the fit, if no large gain or rejection comes between. An error
    // sum that has reached zero cannot fall further, so such a fit ends through the rejections
    // below.
    if (chiSquare < previous && previous - chiSquare <= CurveFitSettings.StopTolerance * chiSquare) {
      if (streak >= 2) stop = true;
      if (streak < 0) streak = 0;
      ++streak;
    } else if (chiSquare < previous) {
      // A large improvement: the fit is on its way, whatever came before.
      streak = 0;
    } else {
      --streak;
      // Rejections get room for lambda to grow. With two coefficients and streak at 0, the fifth
      // rejection in a row gives -5, which is below -4, and stops.
      if (streak < -2 * n) stop = true;
    }
    CheckStopRequested();
  } while (!stop && count <= CurveFitSettings.MaxIterations && Run.ErrorCode == 0);
  CurveFitSettings.IterationsUsed = count;
  if (Run.ErrorCode == 0) MarquardtStep(n, lambda, chiSquare, true, a);
  if (Run.ErrorCode != 0) {
    ShowEquationError(Run.ErrorCode, -1, -1, -1);
  } else if (count > CurveFitSettings.MaxIterations) {
    DisplayMessage(MessageText(msgIterationsExceeded), 1, true);
  }
  // Needed even after a good fit: the variables still hold the last trial, which may have been
  // rejected. FitStatistics evaluates the equation with what is stored here.
  for (int32_t i = 0; i < n; ++i) {
    Coef[static_cast<size_t>(i)] = a[static_cast<size_t>(i)];
    if (TVariableRec* v = MainVar(ParameterVariable(i))) v->Value = a[static_cast<size_t>(i)];
  }
}

void TCurveFit::DoCurveFit() {
  PointCount = static_cast<int32_t>(std::min(XData.size(), YData.size()));
  Run.ErrorCode = 0;
  Statistics = TFitStatistics();
  if (!BuildNormalEquations()) return;
  if (FitKind == fitUserEquation) {
    if (!CurveFitSettings.UserEquationRec && !CheckUserEqn()) return;
    MarquardtFit();
  } else {
    CoefCount = FitKind == fitPolynomial ? PolyOrder + 1 : 2;
    GaussJordanSolve(FitKind, NormalMatrix, CoefCount, Coef.data(), RightSide.data());
  }
  // Computing the statistics clears the code for a typed equation, so the outcome of the fit is
  // saved across the call.
  const int32_t code = Run.ErrorCode;
  FitStatistics();
  Run.ErrorCode = code;
  // By now NormalMatrix holds the inverse. A diagonal entry of 0.25 with Rms 0.2 gives a standard
  // error of 0.5 * 0.2 = 0.1.
  for (int32_t i = 0; i < CoefCount; ++i) {
    const Extended d = NormalMatrix[static_cast<size_t>(i)][static_cast<size_t>(i)];
    StdError[static_cast<size_t>(i)] =
        Statistics.RmsDefined ? std::sqrt(std::fabs(d)) * Statistics.Rms : BlankValue;
  }
  // The exponent was fitted on the scale of ln Y, so its error is scaled by the spread on that
  // scale.
  if (LogKind(FitKind) && Statistics.RmsDefined)
    StdError[1] = std::sqrt(std::fabs(NormalMatrix[1][1])) * Statistics.LogRms;
}

// ---- CURVEFIT1D ---------------------------------------------------------------------------------

namespace {

// The fit type of a CURVEFIT1D call; false for a text that names none.
bool ReadFitType(const std::string& upper, int32_t& kind, int32_t& order) {
  // Order 1 means two coefficients, which holds for every form other than the higher polynomials.
  order = 1;
  if (upper.compare(0, 4, "POLY") == 0) {
    kind = fitPolynomial;
    const char last = upper.back();
    if (!std::isdigit(static_cast<unsigned char>(last))) return false;
    order = last - '0';
    return order >= 1 && order <= 8;
  }
  for (const TCurveFit1DType& t : CurveFit1DTypes()) {
    if (UpperAscii(t.Name) != upper) continue;
    kind = t.Kind;
    return true;
  }
  return false;
}

// The orthogonal straight line through the point of means: the one of the
// two candidate lines with the smaller sum of squared perpendicular
// distances. False (ErrorCode 1032) when the points favour no direction or
// favour a vertical line, which y = a0 + a1*x cannot express.
bool BivariateLine(const std::vector<Extended>& x, const std::vector<Extended>& y,
                   Extended& intercept, Extended& slope) {
  const Extended n = static_cast<Extended>(x.size());
  Extended sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (size_t k = 0; k < x.size(); ++k) {
    sx += x[k];
    sy += y[k];
    sxx += x[k] * x[k];
    syy += y[k] * y[k];
    sxy += x[k] * y[k];
  }
  const Extended xm = sx / n, ym = sy / n;
  const Extended spreadY = syy - n * ym * ym, spreadX = sxx - n * xm * xm;
  // This is minus the sum of products about the means. Zero means no linear relation, so the line
  // is flat if X spreads more than Y, and undefined otherwise.
  const Extended denominator = n * xm * ym - sxy;
  if (denominator == 0) {
    if (spreadY < spreadX) {
      slope = 0;
      intercept = ym;
      return true;
    }
    Run.ErrorCode = msgBivariateUndefined;
    return false;
  }
  const Extended v = (spreadY - spreadX) / denominator / 2;
  const Extended root = std::sqrt(v * v + 1);
  // The two slopes multiply to -1: one line fits best and the one at right angles to it worst. For
  // (0,0), (1,1), (2,2) v is 0 and the slopes are 1 and -1, with distance sums 0 and 4, so 1 is
  // chosen.
  const Extended b[2] = {root - v, -v - root};
  Extended best = 0;
  for (int c = 0; c < 2; ++c) {
    const Extended a = ym - b[c] * xm;
    Extended distance = 0;
    for (size_t k = 0; k < x.size(); ++k) {
      const Extended r = y[k] - (b[c] * x[k] + a);
      distance += r * r;
    }
    // Turns squared vertical distances into squared perpendicular ones.
    distance /= 1 + b[c] * b[c];
    if (c == 0 || distance < best) {
      best = distance;
      slope = b[c];
      intercept = a;
    }
  }
  return true;
}

}  // namespace

std::span<const TCurveFit1DType> CurveFit1DTypes() {
  // Static storage keeps the returned span valid after the call.
  static constexpr TCurveFit1DType types[] = {
      {"Linear", "Y = a0 + a1*X", fitPolynomial},
      {"Poly1", "Y = a0 + a1*X + ... + an*X^n, n = 1 to 8 (Poly2 ... Poly8)", fitPolynomial},
      {"Exponential", "Y = a0*exp(a1*X)", fitExponential},
      {"Exp", "the same as Exponential", fitExponential},
      {"Power", "Y = a0*X^a1", fitPower},
      {"Logarithmic", "Y = a0 + a1*ln(X)", fitLogarithmic},
      {"Log", "the same as Logarithmic", fitLogarithmic},
      {"Bivariate", "Y = a0 + a1*X, the line of least perpendicular distances", fitBivariate},
  };
  return types;
}

// Inputs holds all X values followed by all Y values, so 6 inputs are 3 points. On any error
// Run.ErrorCode is set and Outputs is left untouched.
void CurveFit1D(char* S, int32_t, int32_t*, int32_t* NInputs, double* Inputs, int32_t* NOutputs,
                double* Outputs) {
  if (*NInputs % 2 != 0) {
    Run.ErrorCode = msgCurveFitUnpaired;
    return;
  }
  const int32_t points = *NInputs / 2;
  Run.ErrorCode = 0;
  std::string text = S ? std::string(S).substr(0, 255) : std::string();
  int32_t kind = 0, order = 1;
  if (text.empty() || !ReadFitType(UpperAscii(text), kind, order)) {
    SetMessageParam(1, text);
    Run.ErrorCode = msgUnknownFitType;
    return;
  }
  const int32_t n = order + 1;
  const int32_t outputs = *NOutputs;
  std::vector<Extended> x(static_cast<size_t>(points)), y(static_cast<size_t>(points));
  for (int32_t k = 0; k < points; ++k) {
    x[static_cast<size_t>(k)] = Inputs[k];
    y[static_cast<size_t>(k)] = Inputs[points + k];
  }
  TFitMatrix matrix{};
  std::array<Extended, MaxFitCoefficients> right{}, coef{};
  // At least the n coefficients must be taken; at most come three measures and n standard errors
  // as well. A straight line therefore allows 2 to 7 outputs.
  if (outputs < n || outputs > 2 * n + 3) {
    SetMessageParam(1, std::to_string(n) + " to " + std::to_string(2 * order + 5));
    SetMessageParam(2, std::to_string(n));
    Run.ErrorCode = msgCurveFitOutputs;
  } else if (kind == fitBivariate) {
    if (points >= n) BivariateLine(x, y, coef[0], coef[1]);
    Extended sx = 0, sxx = 0;
    for (Extended v : x) {
      sx += v;
      sxx += v * v;
    }
    // The sums of a straight-line fit, entered for their inverse alone; the coefficients already
    // come from BivariateLine.
    matrix[0][0] = points;
    matrix[0][1] = matrix[1][0] = sx;
    matrix[1][1] = sxx;
  } else if (CheckFitDomain(kind, x.data(), y.data(), points)) {
    AccumulateNormalEquations(kind, n, x.data(), y.data(), points, matrix, right.data());
  }
  // Tested after the other checks, so a shortage of points replaces whatever code they set.
  if (points < n) {
    SetMessageParam(1, std::to_string(n));
    SetMessageParam(2, std::to_string(points));
    Run.ErrorCode = msgTooFewFitPoints;
  }
  if (Run.ErrorCode >= 1) return;
  if (kind == fitBivariate) {
    // The solve is wanted for the inverse it leaves in matrix. Its solution goes to scratch so
    // that the coefficients in coef survive.
    std::array<Extended, MaxFitCoefficients> scratch{}, scratchRight{};
    GaussJordanSolve(kind, matrix, 2, scratch.data(), scratchRight.data());
  } else {
    GaussJordanSolve(kind, matrix, n, coef.data(), right.data());
  }
  if (Run.ErrorCode >= 1) return;

  std::vector<Extended> yHat(static_cast<size_t>(points));
  for (int32_t k = 0; k < points; ++k)
    yHat[static_cast<size_t>(k)] = BuiltinFormValue(kind, order, coef.data(), x[static_cast<size_t>(k)]);
  const TFitStatistics s = FitStatisticsOf(kind, yHat, y);
  // A measure the equation asks for that the data leave undefined is an
  // error, never a number.
  if (const int32_t code = UndefinedStatisticMessage(s, outputs >= n + 1, outputs >= n + 3, points, 2)) {
    Run.ErrorCode = code;
    return;
  }
  // The order is coefficients, Rms, Bias, R2, standard errors, cut off where the caller's outputs
  // end. With a straight line and 6 outputs, the last one is the standard error of a0.
  for (int32_t i = 0; i < n; ++i) Outputs[i] = static_cast<double>(coef[static_cast<size_t>(i)]);
  if (outputs >= n + 1) Outputs[n] = static_cast<double>(s.Rms);
  if (outputs >= n + 2) Outputs[n + 1] = static_cast<double>(s.Bias);
  if (outputs >= n + 3) Outputs[n + 2] = static_cast<double>(s.RSquared);
  for (int32_t i = 0; i < n && n + 3 + i < outputs; ++i) {
    const Extended d = std::sqrt(std::fabs(matrix[static_cast<size_t>(i)][static_cast<size_t>(i)]));
    // As in DoCurveFit, the exponent of the logarithmic fits takes the spread of ln Y, and the
    // other coefficients take Rms.
    const Extended spread = LogKind(kind) && i == 1 ? s.LogRms : s.Rms;
    Outputs[n + 3 + i] = static_cast<double>(d * spread);
  }
}

}  // namespace kov
