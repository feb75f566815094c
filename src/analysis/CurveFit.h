// Curve fitting: least squares on the normal equations for polynomials up to
// order 6 and the exponential, power and logarithmic forms (fitted in the
// space where they are linear), and Levenberg-Marquardt iteration for an
// equation the user types with coefficients a0 .. a9. The same solver, the
// same linearisations and the same statistics serve CURVEFIT1D, the procedure
// that equations call on arrays. Nothing here belongs to a dialog: the curve
// fit dialog fills CurveFitSettings and a TCurveFit and calls DoCurveFit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

struct TEquationRec;

// Fit kinds, shared with CURVEFIT1D (which adds the orthogonal straight line).
enum TFitKind : int32_t {
  fitPolynomial = 1,
  fitExponential = 2,
  fitPower = 3,
  fitLogarithmic = 4,
  fitUserEquation = 5,
  fitBivariate = 6,
};

constexpr int MaxFitCoefficients = 13;
constexpr int MaxUserCoefficients = 10;
using TFitMatrix = std::array<std::array<Extended, MaxFitCoefficients>, MaxFitCoefficients>;

// The user's choices, kept from one fit to the next (not stored in documents).
struct TCurveFitSettings {
  int32_t FitKind = fitPolynomial;
  int32_t PolyOrder = 1;            // 0..6
  uint8_t PlaceLegend = 1;
  uint8_t CopyEquation = 0;
  std::string UserEquation;         // as typed
  int32_t MaxIterations = 100;      // Levenberg-Marquardt limit
  int32_t IterationsUsed = 0;       // counted steps of the last fit
  Extended StopTolerance = 1E-4L;   // relative chi-square improvement that counts as small
  std::shared_ptr<TEquationRec> UserEquationRec;  // compiled from UserEquation

  void Reset() { *this = {}; }
};
extern TCurveFitSettings CurveFitSettings;

// ---- The Gauss-Jordan elimination with full pivoting -------------------------------

// Outcome of one elimination.
enum class TEliminationResult { Solved, PivotColumnTwice, ZeroPivot };

// Solves the N x N system held row by row in A (Stride entries a row) with
// right side B in place: A becomes its inverse, B the solution. Ties between
// pivot candidates go to the last met in the row-by-row scan.
TEliminationResult GaussJordanEliminate(Extended* A, int32_t Stride, int32_t N, Extended* B);

// The fit's solver: RightSide is copied first (the caller's stays), Matrix
// becomes its inverse, Solution receives the N values; kinds 2 and 3 then
// turn the first into exp of itself. A singular system beeps and leaves
// ErrorCode 384 with the solution unwritten.
void GaussJordanSolve(int32_t Kind, TFitMatrix& Matrix, int32_t N, Extended* Solution,
                      const Extended* RightSide);

// ---- Statistics --------------------------------------------------------------------

// The measures of one fit over N points. A measure that the data leave
// undefined (the rms of one point, R2 when every Y is the same) is BlankValue
// with its flag cleared: it is never shown as a number.
struct TFitStatistics {
  Extended Bias = 0, Rms = 0, LogRms = 0, RSquared = -1;
  bool RmsDefined = true;       // false with one point (N - 1 = 0)
  bool RSquaredDefined = true;  // false when the total sum of squares is 0
};

// Bias, rms, log rms and R2 (percent, capped at 100) of predicted values
// YHat against Y. Kinds 2 and 3 measure R2 on ln Y; kind 5 computes no R2.
TFitStatistics FitStatisticsOf(int32_t Kind, const std::vector<Extended>& YHat,
                               const std::vector<Extended>& Y);

// The message that says why a wanted measure is undefined, with its
// parameters set (the rms needs MinimumPoints points); 0 when none is.
int32_t UndefinedStatisticMessage(const TFitStatistics& S, bool WantRms, bool WantRSquared,
                                  int32_t Points, int32_t MinimumPoints);

// True when every point lies in the domain of the linearised form (y > 0 for
// the exponential, x > 0 and y > 0 for the power form, x > 0 for the
// logarithmic form); otherwise ErrorCode 5 is left and its message shown.
bool CheckFitDomain(int32_t Kind, const Extended* X, const Extended* Y, int32_t N);

// Accumulates the normal equations of kinds 1 to 4 with M coefficients.
void AccumulateNormalEquations(int32_t Kind, int32_t M, const Extended* X, const Extended* Y,
                               int32_t N, TFitMatrix& Matrix, Extended* RightSide);

// The value of a built-in form (kinds 1, 2, 3, 4 and 6) at X.
Extended BuiltinFormValue(int32_t Kind, int32_t Order, const Extended* Coef, Extended X);

// ---- One fit of a set of points (the curve fit dialog's engine) ----------------------

class TCurveFit {
 public:
  // The data: the points of the curve being fitted (X and Y of equal length).
  std::vector<Extended> XData, YData;
  // Names that stand for X and Y in the user equation.
  std::string XAxisName = "X", YAxisName = "Y";

  int32_t FitKind = fitPolynomial, PolyOrder = 1;
  TFitMatrix NormalMatrix{};  // normal equations, their inverse, or the covariance
  std::array<Extended, MaxFitCoefficients> RightSide{};
  int32_t XVariable = 0, YVariable = 0;
  int32_t PointCount = 0;
  int32_t CoefCount = 0;
  std::array<int32_t, MaxUserCoefficients> CoefVariable{};
  std::array<int32_t, MaxUserCoefficients> CoefNumber{};
  std::array<Extended, MaxFitCoefficients> Coef{};
  std::array<Extended, MaxFitCoefficients> StdError{};
  TFitStatistics Statistics;

  // Reads FitKind and PolyOrder from CurveFitSettings, and for kinds 1 to 4
  // accumulates the normal equations; false (message shown) for a point
  // outside the form's domain.
  bool BuildNormalEquations();
  // The model value at X with the current coefficients (for kind 5 the user
  // equation with its coefficient variables as they stand).
  Extended YPredicted(Extended X);
  // Statistics over every point; an undefined one is reported (information).
  void FitStatistics();
  // Prepares, compiles and maps the user equation of CurveFitSettings; false
  // after any message.
  bool CheckUserEqn();
  // Levenberg-Marquardt on the user equation from its coefficients' guesses.
  void MarquardtFit();
  // One complete fit of XData, YData: ErrorCode 0 on success.
  void DoCurveFit();

 private:
  void MapUserEqnVariables(bool& ok);
  bool ClampToLimits(int32_t i, Extended& value);
  void ModelDerivatives(int32_t k, Extended& yHat, std::vector<Extended>& dyda);
  void CurvatureMatrix(const std::vector<Extended>& trial, TFitMatrix& alpha,
                       std::vector<Extended>& beta, Extended& chiSquare);
  void MarquardtStep(int32_t n, Extended& lambda, Extended& chiSquare, bool final,
                     std::vector<Extended>& a);
  int32_t ParameterVariable(int32_t i) const;

  // State kept between Levenberg-Marquardt steps.
  TFitMatrix alpha_{};
  std::vector<Extended> beta_, trial_;
  Extended oldChiSquare_ = 0;
  TFitMatrix covariance_{};
  std::vector<bool> fixed_;  // per parameter: its limits leave it no step
};

// True when the L characters of Text from position P (1-based) stand alone
// between operators, blanks, tabs or parentheses (or the text's ends).
bool IsStandaloneToken(const std::string& Text, int32_t P, int32_t L);
// Marks the coefficient names a0 .. a9 of a user equation with "!" after
// them ("Y = a0 + a1*X" becomes "Y = a0! + a1!*X"); the text is trimmed.
std::string MarkCoefficientNames(const std::string& Text);

// ---- CURVEFIT1D ------------------------------------------------------------------------

// The fit types a CURVEFIT1D call names (not case sensitive), with the form
// each fits; the manual's functions page lists them from here. "Poly1" ..
// "Poly8" are the polynomials of that order.
struct TCurveFit1DType {
  const char* Name;
  const char* Form;
  int32_t Kind;
};
std::span<const TCurveFit1DType> CurveFit1DTypes();

// The procedure in the array calling form: S the fit type, Inputs X[1..N]
// then Y[1..N] (NInputs = 2N), Outputs the coefficients, rms, bias, R2 and
// the standard errors as far as NOutputs reaches. Failures leave ErrorCode
// and the message parameters; outputs not written keep the caller's values.
void CurveFit1D(char* S, int32_t SLen, int32_t* Mode, int32_t* NInputs, double* Inputs,
                int32_t* NOutputs, double* Outputs);

}  // namespace kov
