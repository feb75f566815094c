/*
 * Builds a contour or 3-D curve from table data and puts it into a plot's curve chain.
 * NewXYZPlotLine links a copy of the template first, then fills the points either from one column
 * per axis or from a block of cells whose places give x and y. Logarithms for 3-D curves come next
 * and thinning to the grid last, since each step works on the scale limits the one before has
 * left. A failing step reports through the shared Run state and returns false, and the chain is
 * then put back.
 */
#include "plot/XYZExtraction.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// Applied twice: to the cells of a table block before reading, and to the points left after
// thinning.
constexpr int MinimumContourPoints = 20;

// Callers that use Run.MessageParams fill them before this call.
void Show(int32_t Code, int Kind) {
  std::string text;
  GetMessageText(1000, Code, text);
  DisplayMessage(text, Kind, true);
}

// Message 82 for a source column that the table window does not hold.
void ReportMissingColumn(int32_t Kind, int32_t Source) {
  Run.ErrorCode = msgColumnNotFound;
  // Parameter 1 is the variable's name when Source is a valid variable number, else the bare
  // number, such as "AxisVar=7".
  const TProblemRec* m = Workspace.MainProblem;
  Run.MessageParams[1] = m && Source >= 1 && Source <= m->Model.VariableCount ? m->Var(Source)->Name
                                                                               : "AxisVar=" + std::to_string(Source);
  // Cleared first so that the branch without a table name does not carry one over from an earlier
  // message.
  Run.MessageParams[3].clear();
  if (Kind >= 1 && Kind <= 4) {
    std::string caption;
    GetTableKindCaption(Kind, caption);
    Run.MessageParams[2] = "the " + caption;
    const TTableForm* form = Tables.TableForms[static_cast<size_t>(Kind)].get();
    Run.MessageParams[3] = "named " + (form ? form->TableName : std::string());
  } else {
    Run.MessageParams[2] = "TN=" + std::to_string(Kind);
  }
  Show(msgColumnNotFound, 2);
}

void ReportOutOfMemory() {
  // Two numbers are at work: the error code is the plain one, while the text shown is the numbered
  // message that takes it as parameter 1.
  Run.MessageParams[1] = std::to_string(msgOutOfMemory);
  Run.ErrorCode = msgOutOfMemory;
  Show(msgOutOfMemoryNumbered, 2);
}

// The row is reported relative to RowOffset: row 12 with an offset of 2 is named as 10.
void ReportMissingCell(int32_t Row, int32_t RowOffset) {
  Run.MessageParams[1] = std::to_string(Row - RowOffset);
  Run.ErrorCode = msgMissingDataInRow;
  Show(msgMissingDataInRow, 0);
}

void ReportTooFewPoints() {
  Show(msgNotEnoughContourData, 0);
  Run.ErrorCode = msgTextInErrorText;  // shown already
}

// A row outside the stored values reads as blank, so the callers' one test for BlankValue also
// covers a column shorter than the block.
Extended Cell(const TTableColumn& C, int32_t Row) {
  return Row >= 0 && static_cast<size_t>(Row) < C.Values.size() ? C.Values[static_cast<size_t>(Row)] : BlankValue;
}

// x of the fraction F along a scale, linear or logarithmic.
Extended AlongScale(Extended Min, Extended Max, Extended F, bool Log) {
  // Both limits must be positive for the logarithmic form, else the scale is taken as linear. From
  // 1 to 100 the fraction 0.5 gives 10 logarithmically and 50.5 linearly.
  if (Log && Min > 0 && Max > 0) return std::pow(10.0L, std::log10(Min) + F * (std::log10(Max) - std::log10(Min)));
  return Min + F * (Max - Min);
}

bool ExtractColumnData(const TXYZExtraction& R, TScatteredPoints& P) {
  const int32_t count = R.LastRow - R.FirstRow + 1;
  const int axes = R.ThreeD ? 4 : 3;
  // Slot 0 is unused so that the index matches AxisSource, which is read from 1; the colour in
  // slot 4 is filled for 3-D data.
  std::vector<Extended>* arrays[5] = {nullptr, &P.X, &P.Y, &P.Z, &P.Color};
  for (int i = 1; i <= axes; ++i) {
    try {
      arrays[i]->assign(static_cast<size_t>(std::max(count, 0)), 0);
    } catch (const std::bad_alloc&) {
      ReportOutOfMemory();
      return false;
    }
    const TTableColumn* column = FindSourceColumn(R.TableKind, R.AxisSource[static_cast<size_t>(i)]);
    if (!column) {
      ReportMissingColumn(R.TableKind, R.AxisSource[static_cast<size_t>(i)]);
      return false;
    }
    for (int32_t r = R.FirstRow; r <= R.LastRow; ++r) {
      const Extended v = Cell(*column, r);
      // One blank cell fails the whole extraction. The arrays may be partly filled by then; the
      // caller clears them.
      if (v == BlankValue) {
        ReportMissingCell(r, R.RowOffset);
        return false;
      }
      (*arrays[i])[static_cast<size_t>(r - R.FirstRow)] = v;
    }
  }
  return true;
}

bool ExtractTableData(const TXYZExtraction& R, const TPlotCurveRec& C, TScatteredPoints& P) {
  const int64_t columns = R.LastColumn - R.FirstColumn + 1, rows = R.LastRow - R.FirstRow + 1;
  // A block of 4 by 5 cells just passes, 4 by 4 is refused.
  if (columns <= 0 || rows <= 0 || columns * rows < MinimumContourPoints) {
    ReportTooFewPoints();
    return false;
  }
  try {
    // Reserving the full size here lets a lack of memory be reported before any cell is read, and
    // the push_back calls below need no further growth.
    P.X.reserve(static_cast<size_t>(columns * rows));
    P.Y.reserve(static_cast<size_t>(columns * rows));
    P.Z.reserve(static_cast<size_t>(columns * rows));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return false;
  }
  const TTableForm* form = Tables.TableForms[static_cast<size_t>(std::clamp(R.TableKind, 0, 4))].get();
  int32_t number = 0;
  // Columns are counted by their place in the list from 1, not by ColNo. Without a form the loop
  // is skipped and number stays 0.
  for (const TTableColumn* c = form ? form->Columns.get() : nullptr; c; c = c->Next.get()) {
    ++number;
    if (number < R.FirstColumn || number > R.LastColumn) continue;
    // Columns 2 to 6 place column 3 at 0.25 of the x scale; a single column lies at the scale's
    // minimum. Rows are spread over y in the same way.
    const Extended fx =
        R.LastColumn > R.FirstColumn ? Extended(number - R.FirstColumn) / (R.LastColumn - R.FirstColumn) : 0;
    for (int32_t r = R.FirstRow; r <= R.LastRow; ++r) {
      const Extended v = Cell(*c, r);
      if (v == BlankValue) {
        ReportMissingCell(r, R.RowOffset);
        return false;
      }
      const Extended fy = R.LastRow > R.FirstRow ? Extended(r - R.FirstRow) / (R.LastRow - R.FirstRow) : 0;
      P.X.push_back(AlongScale(C.ScaleMin[AxisX], C.ScaleMax[AxisX], fx, C.LogScale[AxisX] == 1));
      P.Y.push_back(AlongScale(C.ScaleMin[AxisY], C.ScaleMax[AxisY], fy, C.LogScale[AxisY] == 1));
      P.Z.push_back(v);
    }
  }
  if (number < R.LastColumn) {  // the block reaches past the table's columns
    // number now holds the table's column count, so the first absent column is named: 6 for a
    // table of 5 and a block up to 8.
    ReportMissingColumn(R.TableKind, number + 1);
    return false;
  }
  return true;
}

// 3-D plots work in decades along a logarithmic axis; a point that cannot be
// placed there (at or below zero) is left out.
void TakeLogarithms(TPlotCurveRec& C, TScatteredPoints& P) {
  // Overwrites the curve's limits, 1 to 1000 becoming 0 to 3, so it must run once per curve: after
  // ExtractTableData, which needs the original limits, and before ThinPoints, which compares the
  // points with the new ones.
  const bool logX = C.LogScale[AxisX] == 1, logY = C.LogScale[AxisY] == 1;
  if (!logX && !logY) return;
  const auto scale = [&](int a) {
    if (C.ScaleMin[a] > 0) C.ScaleMin[a] = std::log10(C.ScaleMin[a]);
    if (C.ScaleMax[a] > 0) C.ScaleMax[a] = std::log10(C.ScaleMax[a]);
  };
  if (logX) scale(AxisX);
  if (logY) scale(AxisY);
  TScatteredPoints kept;
  for (int k = 0; k < P.Count(); ++k) {
    const size_t u = static_cast<size_t>(k);
    if ((logX && P.X[u] <= 0) || (logY && P.Y[u] <= 0)) continue;
    kept.X.push_back(logX ? std::log10(P.X[u]) : P.X[u]);
    kept.Y.push_back(logY ? std::log10(P.Y[u]) : P.Y[u]);
    kept.Z.push_back(P.Z[u]);
    // Colour is optional; when present it must stay parallel to X, Y and Z.
    if (!P.Color.empty()) kept.Color.push_back(P.Color[u]);
  }
  P = std::move(kept);
}

}  // namespace

// Source is matched against the variable index in parametric and integral tables, and against the
// column number in the other kinds. The first match wins; nullptr means a kind outside 1 to 4, no
// form or no such column. The table keeps ownership of the column.
const TTableColumn* FindSourceColumn(int32_t Kind, int32_t Source) {
  if (Kind < 1 || Kind > 4) return nullptr;
  const TTableForm* form = Tables.TableForms[static_cast<size_t>(Kind)].get();
  if (!form) return nullptr;
  const bool byVariable = Kind == TableKindParametric || Kind == TableKindIntegral;
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get())
    if ((byVariable ? c->VarIndex : c->ColNo) == Source) return c;
  return nullptr;
}

bool ThinPoints(TScatteredPoints& P, const TPlotCurveRec& C, int32_t U) {
  U = std::clamp(U, 1, MaxGridResolution);
  // Small sets pass untouched, points outside the scale included: with U = 10 that is fewer than
  // 94 points.
  if (P.Count() < U * U - 6) return true;
  const Extended x0 = C.ScaleMin[AxisX], xs = C.ScaleMax[AxisX] - x0;
  const Extended y0 = C.ScaleMin[AxisY], ys = C.ScaleMax[AxisY] - y0;
  // cell[(cx - 1) * U + (cy - 1)]: the point kept there, -1 none.
  std::vector<int> cell(static_cast<size_t>(U * U), -1);
  for (int k = 0; k < P.Count(); ++k) {
    const size_t u = static_cast<size_t>(k);
    // A scale without extent would divide by zero; leaving the loop keeps no point, and the count
    // below then fails.
    if (xs == 0 || ys == 0) break;
    // Below the minimum lands outside as well (floor, not truncation).
    const Extended fx = std::floor(U * (P.X[u] - x0) / xs), fy = std::floor(U * (P.Y[u] - y0) / ys);
    // A cell includes its lower edge but not its upper one. With a scale of 0 to 10 and U = 10, x
    // = 3.7 falls in column 3 and x = 10 gives 10, which is outside. The negated form also rejects
    // NaN.
    if (!(fx >= 0 && fx < U && fy >= 0 && fy < U)) continue;
    int& slot = cell[static_cast<size_t>(fx) * static_cast<size_t>(U) + static_cast<size_t>(fy)];
    // The first point to reach a cell stays, so the order of the input decides which one is kept.
    if (slot < 0) slot = k;
  }
  TScatteredPoints kept;
  // Kept points come out in cell order, x first and then y, no longer in table order.
  for (int k : cell) {
    if (k < 0) continue;
    const size_t u = static_cast<size_t>(k);
    kept.X.push_back(P.X[u]);
    kept.Y.push_back(P.Y[u]);
    kept.Z.push_back(P.Z[u]);
    if (!P.Color.empty()) kept.Color.push_back(P.Color[u]);
  }
  P = std::move(kept);
  if (P.Count() < MinimumContourPoints) {
    P.Clear();
    ReportTooFewPoints();
    return false;
  }
  return true;
}

bool NewXYZPlotLine(TCurveChain& Chain, const TPlotCurveRec& Template, const TXYZExtraction& R,
                    TScatteredPoints& Points, size_t& CurveIndex, std::optional<TPlotCurveRec>& Replaced) {
  TPlotCurveRec curve = Template;
  // The template's own data is dropped, as the values of this curve go into Points.
  curve.XValues.clear();
  curve.YValues.clear();
  curve.PlusErrors[AxisX].clear();
  curve.PlusErrors[AxisY].clear();
  curve.TableRec = nullptr;
  if (R.TableKind == TableKindParametric || R.TableKind == TableKindLookup) {
    const TTableForm* form = Tables.TableForms[static_cast<size_t>(R.TableKind)].get();
    const auto& list = Tables.TableLists[static_cast<size_t>(R.TableKind)];
    // TabIndex counts from 0 and TabNumber from 1; without a form the first tab is assumed.
    const int tab = form ? form->TabIndex : 0;
    curve.TabNumber = tab + 1;
    if (tab >= 0 && static_cast<size_t>(tab) < list.size()) curve.TableRec = list[static_cast<size_t>(tab)].get();
  } else if (R.TableKind == TableKindIntegral) {
    curve.TabNumber = R.IntegralRun > 0 ? R.IntegralRun : 1;
  }

  // Link; Undo puts the chain back as it was.
  TCurveChain previous;
  Replaced.reset();
  switch (R.Link) {
    case TXYZLink::Update:
      if (R.UpdatePlace < Chain.size()) {
        // The curve keeps its number and place in the chain. The old one moves to Replaced, which
        // the caller holds after success and undo uses after failure.
        curve.CurveNumber = Chain[R.UpdatePlace].CurveNumber;
        Replaced = std::move(Chain[R.UpdatePlace]);
        Chain[R.UpdatePlace] = std::move(curve);
        CurveIndex = R.UpdatePlace;
        break;
      }
      [[fallthrough]];
    case TXYZLink::NewPlot:
      // An update whose place lies past the end also arrives here and starts a new plot. The old
      // chain is moved aside, not copied, for undo.
      previous = std::move(Chain);
      Chain.clear();
      curve.CurveNumber = 1;
      Chain.push_back(std::move(curve));
      CurveIndex = 0;
      break;
    case TXYZLink::Overlay:
      curve.CurveNumber = static_cast<int16_t>(Chain.empty() ? 1 : Chain.back().CurveNumber + 1);
      Chain.push_back(std::move(curve));
      CurveIndex = Chain.size() - 1;
      break;
  }
  const auto undo = [&]() {
    // Replaced is tested before Link because an update that became a new plot has none and must
    // get the whole previous chain back.
    if (Replaced) {
      Chain[CurveIndex] = std::move(*Replaced);
      Replaced.reset();
    } else if (R.Link == TXYZLink::Overlay) {
      Chain.pop_back();
    } else {
      Chain = std::move(previous);
    }
    Points.Clear();
    return false;
  };

  Points.Clear();
  // Refers into the chain, so the chain must not grow or shrink while c is in use.
  TPlotCurveRec& c = Chain[CurveIndex];
  const bool tableData = R.AxisSource[3] == TableDataSource;
  if (!(tableData ? ExtractTableData(R, c, Points) : ExtractColumnData(R, Points))) return undo();
  if (c.CurveKind == CurveKind3D) TakeLogarithms(c, Points);
  if (!ThinPoints(Points, c, R.GridResolution)) return undo();
  // Points from a cell block have no source columns to name the axes; an update keeps the names it
  // came with.
  if (c.CurveKind == CurveKind3D && tableData && R.Link != TXYZLink::Update) {
    c.AxisName[AxisX] = "X";
    c.AxisName[AxisY] = "Y";
    c.ZName = "Z";
    c.ZCaption = "Z";
  }
  return true;
}

}  // namespace kov
