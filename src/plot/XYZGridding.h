// Gridding of scattered X-Y-Z data: the points gathered from a table are
// interpolated onto a square grid of (N+1) x (N+1) nodes that covers the X
// and Y scales of the new curve, from which the X-Y-Z plots draw isometric
// lines, colour bands, gradients and the 3-D surface. Two methods:
// - the radial basis function: every point takes part; the weights of the
//   multiquadric sqrt(r^2 + c) come from one dense n x n linear system,
//   factorised by an LU decomposition with partial pivoting, by blocks of
//   columns, that reports its progress and hears a stop at every column;
// - the bi-quadratic polynomial: at every node a quadratic surface is fitted
//   by weighted least squares to the nearest points inside the scales.
// Both report progress (0..100) through a callback that keeps the window
// alive and answers whether the user asked to stop.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Globals.h"

namespace kov {

struct TPlotCurveRec;

// The scattered points: one entry per point in each array. Color is empty
// when the plot takes no colour column (a 3-D plot then colours by z).
struct TScatteredPoints {
  std::vector<Extended> X, Y, Z, Color;
  int Count() const { return static_cast<int>(X.size()); }
  void Clear() {
    X.clear();
    Y.clear();
    Z.clear();
    Color.clear();
  }
};

// Grid columns: Grid[i][j] is the node at x' = i/N, y' = j/N (normalised to
// the scales). Each column holds GridColumnLength values (N is at most 100).
constexpr int GridColumnLength = 101;
constexpr int MaxGridResolution = 100;
using TGridColumns = std::vector<std::vector<Extended>>;

// Progress callback: the bar position 0..100; pending window events run in
// it. True means the user asked to stop (the gridding then ends as aborted).
using TGridProgress = std::function<bool(int Position)>;

struct TGridJob {
  TScatteredPoints* Points = nullptr;
  // The X and Y scales of the new curve (ScaleMin, ScaleMax); the grid spans them.
  Extended XMin = 0, XMax = 1, YMin = 0, YMax = 1;
  int Resolution = 50;        // N, 1..100
  double Shape = 0;           // c of the multiquadric (radial basis only)
  bool ThreeD = false;        // also grid the colour values
  // Range of the colour values (the colour column's, or z's when Color is
  // empty): each becomes (v - ColorMin)/(ColorMax - ColorMin).
  Extended ColorMin = 0, ColorMax = 0;
  TGridColumns* ZGrid = nullptr;
  TGridColumns* ColorGrid = nullptr;  // 3-D plots only
  // The first curve of the plot: its kind reads 7 (being prepared) while the
  // gridding runs, and is restored afterwards. May be null.
  TPlotCurveRec* FirstCurve = nullptr;
  TGridProgress Progress;
};

struct TGridOutcome {
  int32_t ErrorCode = 0;  // 0, or the message shown (75, 384, 453)
  bool Aborted = false;
  bool Ok() const { return ErrorCode == 0 && !Aborted; }
};

// Both leave ErrorCode of the run state at the outcome's code and show its
// message (an error with a beep). An abort shows nothing.
TGridOutcome GridByRadialBasis(TGridJob& Job);
TGridOutcome GridByLocalQuadratic(TGridJob& Job);

// Makes N + 1 columns of GridColumnLength values (0) in Grid; false (and
// message code 75) when the memory cannot be had.
bool AllocateGridColumns(TGridColumns& Grid, int Resolution);

// The multiquadric weights for points (x', y') already normalised to the
// scales, after points with identical coordinates were merged: Centres
// receives the merged points (x, y pairs) and Weights the solved weights, one
// column per right-hand side (z, and the colour values when given). Exposed
// for the benchmark and the tests; GridByRadialBasis uses it. Returns the
// outcome (384 for an all-zero row or a system Eigen cannot solve).
struct TRbfSystem {
  std::vector<double> CX, CY;                // merged centres
  std::vector<std::vector<double>> Weights;  // [right-hand side][centre]
};
TGridOutcome SolveRadialBasis(const std::vector<double>& X, const std::vector<double>& Y,
                              const std::vector<std::vector<double>>& RightSides, double Shape,
                              TRbfSystem& System, const TGridProgress& Progress = nullptr);
// The interpolant of right-hand side Side of System at (x, y).
double EvaluateRadialBasis(const TRbfSystem& System, int Side, double Shape, double X, double Y);

}  // namespace kov
