/*
 * Turns variable records, settings and run state into the texts shown for a variable and in the
 * fixed lines around it. The functions hold no state of their own and read Workspace, Settings,
 * Run and Tables at each call. UncertaintyText finds a measured variable's source in SolutionView
 * and asks IntegralUncertainty for a note on the other variables. Variable values pass through
 * FormatNumber with the display format stored in a record.
 */
#include "views/ValueText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/CommandState.h"
#include "core/CompileStats.h"
#include "core/CheckedMath.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/SolutionState.h"
#include "core/Rounding.h"

namespace kov {

std::string UnitsText(const std::string& units) {
  // The cut to 30 characters comes before the lookup, so the text of a string variable may be
  // longer than that.
  std::string u = units.substr(0, 30);
  if (u != "-") {
    // A units entry that names a string variable is that variable's text
    // (of the main program, whatever problem is being shown).
    const TCurrentProblemScope inMain(Workspace.MainProblem ? Workspace.MainProblem : Workspace.CurrentProblem);
    std::string resolved;
    ResolveStringVar(u, 0, false, resolved);
    u = resolved;
  }
  return u.empty() ? std::string() : "[" + u + "]";
}

namespace {
bool IsAuto(const TDisplayFormat& f) { return f.Kind == fkAutomatic; }
}  // namespace

// Either part may be missing: a null record counts as 0 in polar form and is left out in
// rectangular form.
std::string ComplexValueText(const TProblemRec* problem, int realVar, int imagVar, int style) {
  if (!problem) return {};
  const TVariableRec* re = problem->Var(realVar);
  if (realVar > 0 && re && re->ImaginaryPart) {
    // Asked with the imaginary part first: write it as the imaginary part.
    std::swap(realVar, imagVar);
    // -1 selects the rectangular branch and also keeps a near-zero imaginary part from being
    // dropped below.
    style = -1;
  }
  re = problem->Var(realVar);
  const TVariableRec* im = problem->Var(imagVar);
  if (style > 0) {
    const TDisplayFormat f = re ? re->Format : (im ? im->Format : TDisplayFormat{});
    Extended mag = 0, angle = 0;
    CartesianToPolar(mag, angle, re ? re->Value : 0, im ? im->Value : 0);
    // CartesianToPolar's angle is in radians; style 2 shows it unchanged.
    if (style == 1) angle = angle * 180 / 3.14159265359L;
    std::string t = FormatNumber(mag, f) + Settings.PolarSeparator + FormatNumber(angle, f);
    if (style == 1) t += '\xB0';
    return t;
  }
  std::string t;
  if (re) {
    t = FormatNumber(re->Value, re->Format) + " ";
    // A purely imaginary number in automatic format shows no "0 +".
    if (IsAuto(re->Format) && std::fabs(re->Value) < 1E-6L && im && std::fabs(im->Value) > 1E-6L)
      t.clear();
  }
  if (im) {
    // In automatic format 3 + 0 j shows as the real part alone; with both parts near zero the real
    // part stays, so the text is not empty.
    const bool dropImaginary = IsAuto(im->Format) && std::fabs(im->Value) < 1E-6L && style >= 0;
    if (!dropImaginary) {
      t += im->Value >= 0 ? "+ " : "- ";
      t += FormatNumber(std::fabs(im->Value), im->Format) + " " + Settings.ImaginaryUnit;
      // With the real part cleared, the text starts at the sign: a plus is removed, a minus stays.
      if (!t.empty() && t[0] == '+') t.erase(0, 1);
    }
  }
  return t;
}

// The caller's uncertainty is left untouched when the result is empty.
std::string UncertaintyText(int varNo, Extended& uncertainty) {
  const TProblemRec* main = Workspace.MainProblem;
  if (!Run.UncertaintyMode || !main || varNo < 1 || varNo > main->Model.VariableCount) return {};
  const TVariableRec* v = main->Var(varNo);
  if (!v || v->IsString) return {};
  Extended u = v->Uncertainty;
  bool measured = false;
  const TUncertaintyResults& r = SolutionView.Uncertainty;
  for (size_t j = 0; j < r.Measured.size(); ++j) {
    if (r.Measured[j] != varNo) continue;
    measured = true;
    // Source 0 means the variable's own Uncertainty, already in u, is used; otherwise the value of
    // the source variable replaces it.
    const int source = j < r.MeasuredSource.size() ? r.MeasuredSource[j] : 0;
    if (const TVariableRec* s = source > 0 ? main->Var(source) : nullptr) u = s->Value;
    break;
  }
  // A relative uncertainty of 0.05 on a value of 20 becomes 1. This also applies to a figure taken
  // from a source variable.
  if (v->RelativeUncertainty) u *= v->Value;
  uncertainty = u;
  std::string note;
  Extended integral = 0;
  if (!measured && IntegralUncertainty(varNo, integral))
    note = " (\xB1" + FormatNumber(integral, v->Format) + " for integral)";
  return "\xB1" + FormatNumber(u, v->Format) + note;
}

bool IntegralUncertainty(int varNo, Extended& uncertainty) {
  const TTableForm* form = Tables.TableForms[tkParametric].get();
  // The run number must equal the table's row count, which restricts the note to the last run.
  if (!form || Run.TableRunNumber != Tables.TableRows[tkParametric] || !Run.UncertaintyTableMode ||
      !Commands.SolveTable.TableIntegralUncertainty)
    return false;
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
    if (c->VarIndex != varNo) continue;
    // The first column of the variable decides: a blank sum there ends the search, even if a later
    // column shows the same variable.
    if (c->SumUncert == BlankValue) return false;
    uncertainty = c->SumUncert;
    return true;
  }
  return false;
}

std::string CalculationTimeText(long long tenths) { return SecondsText(tenths, Settings.DecimalSeparator); }

std::string MinMaxLine() {
  const TMinMaxSettings& s = Workspace.MinMaxSettings;
  const TProblemRec* main = Workspace.MainProblem;
  auto name = [main](int n) {
    const TVariableRec* v = main ? main->Var(n) : nullptr;
    return v ? v->Name : std::string();
  };
  std::string t = (s.Maximise ? "Maximization of " : "Minimization of ") + name(s.Objective) + "(";
  // The clamp keeps k within the list, whose entries are used from index 1.
  const int count = std::clamp<int>(s.VarCount, 0, MaxMinMaxVariables);
  for (int k = 1; k <= count; ++k) t += name(s.Vars[static_cast<size_t>(k)]) + ",";
  // The last comma (or the "(" of a run without variables) closes the list.
  t.back() = ')';
  t += "  " + std::to_string(s.CallCount) + " iterations:";
  switch (s.Method) {
    // Methods 1 and 2 each have two names: one for a single variable and one for several. A count
    // of 0 takes the name for several.
    case 1: t += count == 1 ? "  Golden Section method" : "  Direct Search method"; break;
    case 2: t += count == 1 ? " Quadratic Approximations method" : " Variable Metric method"; break;
    case 3:
      t += "  Genetic method (" + std::to_string(std::abs(s.Individuals)) + " individuals, " +
           std::to_string(std::abs(s.Generations)) + " generations)";
      break;
    // The simplex method is named as the others are, so that a heading never
    // ends at "iterations:" with no method after it.
    case 4: t += "  Nelder-Mead simplex method"; break;
    default: break;
  }
  return t;
}

std::string UnitSettingsLine() {
  const TUnitSystem& u = Settings.UnitSystem;
  const std::string angle = u.AngleUnit == 0 ? "[degrees]" : "[radians]";
  if (Workspace.MainProblem && Workspace.MainProblem->Model.ComplexMode)
    return "Complex Number Mode: Angular values in " + angle;
  std::string energy, temperature, pressure, amount;
  // Energy is filled in for system 0 alone; otherwise it stays empty and the line begins with the
  // temperature unit.
  if (u.System == 0) {
    energy = u.EnergyUnit == 0 ? "[J]/" : "[kJ]/";
    temperature = u.TempScale == 0 ? "[C]" : "[K]";
    static const char* const si[] = {"[kPa]", "[bar]", "[Pa]", "[MPa]"};
    // A pressure code beyond the four names falls back to the first, keeping the index inside the
    // array.
    pressure = si[u.PressureUnit < 4 ? u.PressureUnit : 0];
    amount = u.Basis == 0 ? "[kg]" : "[kmol]";
  } else {
    temperature = u.TempScale == 0 ? "[F]" : "[R]";
    pressure = u.PressureUnit == 1 ? "[atm]" : "[psia]";
    amount = u.Basis == 0 ? "[lbm]" : "[lbmol]";
  }
  return "Unit Settings: " + energy + temperature + "/" + pressure + "/" + amount + "/" + angle;
}

std::string PlainValueText(const TVariableRec& v) {
  // For a string variable, Value holds the number of its string constant, rounded here to a whole
  // number for the lookup.
  if (v.IsString) return "'" + GetStringConstant(RoundHalfAwayToInt(v.Value)) + "'";
  return FormatNumber(v.Value, v.Format);
}

}  // namespace kov
