// Two-dimensional interpolation of scattered data: a value z at a point
// (X, Y) from rows (x, y, z) of a table. Two methods: the N points nearest to
// (X, Y) with the distance as radial basis function (the surface goes through
// every chosen point), or a least-squares quadratic surface through the N
// nearest points (N given negative). The evaluator's step for INTERPOLATE2D
// (solver/TableFunctions) gathers the columns and calls Interpolate2DPoints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

// Fewer points than this cannot be interpolated (message 476).
constexpr int32_t Interpolate2DMinimumPoints = 8;

// The three columns of one table and what to call them in messages.
struct TScatteredData {
  std::vector<Extended> X, Y, Z;  // one entry per row; BlankValue for an empty cell
  std::string XName, YName;       // column names for message 330
};

// Interpolates at (AtX, AtY) through the N nearest rows (N < 0: the
// least-squares quadratic surface through the |N| nearest rows). Sets
// ErrorCode (75, 301, 330, 384, 429, 476) and returns -999 on failure; adds
// warning 476 when N is raised to the minimum. Data is consumed (the nearest
// rows replace it).
Extended Interpolate2DPoints(TScatteredData& Data, int32_t N, Extended AtX, Extended AtY);

// Heap sort in ascending order of Keys carrying Index along. The key being
// placed passes through a 64-bit double, so keys that move come back rounded
// to double precision. N below 2 leaves both unchanged. The index is 32-bit
// here so that tables of more than 32767 rows sort correctly.
void HeapSortWithIndex(int32_t N, Extended* Keys, int32_t* Index);

// Least-squares quadratic surface z = a0 + a1 x + a2 x^2 + a3 y + a4 y^2 +
// a5 x y through the points; false with ErrorCode 384 when singular.
bool FitQuadraticSurface(const std::vector<Extended>& X, const std::vector<Extended>& Y,
                         const std::vector<Extended>& Z, Extended Coefficients[6]);
Extended EvaluateQuadraticSurface(const Extended Coefficients[6], Extended X, Extended Y);

// Gauss-Jordan elimination with full pivoting of the n x n system A x = b (A
// row-major, n*n entries); b receives x. False with ErrorCode 384 when singular:
// a zero pivot, or with RelativeTiny > 0 a largest remaining element at most
// RelativeTiny times the largest element of A.
bool GaussJordanSolve(std::vector<Extended>& A, std::vector<Extended>& B, int32_t n, Extended RelativeTiny = 0);

}  // namespace kov
