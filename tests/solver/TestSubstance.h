// A substance with closed-form properties for the tests of the property
// dispatch: an ideal gas with constant specific heat, computed in internal SI
// units (K, kPa, kJ/kg, kJ/kg-K, m^3/kg) and converted to and from the user's
// units like every real substance:
//   h = cp (T - T0)          u = cv (T - T0)         v = R T / P
//   s = cp ln(T/T0) - R ln(P/P0)
// with cp = 1.005, R = 0.287, cv = cp - R, T0 = 298.15 K, P0 = 100 kPa and a
// molar mass of 28.97 (on the molar basis internal values are per kmol).
// Every state slot needs exactly two different arguments out of T, P, h, u,
// s, v; a state that these cannot fix in closed form is refused. Argument
// errors are raised while probing too; nothing is computed while probing.
#pragma once

#include <cmath>

#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/Fluid.h"

namespace kovtest {

using kov::Extended;

class TTestIdealGas : public kov::TFluid {
 public:
  static constexpr Extended Cp = 1.005L;
  static constexpr Extended R = 0.287L;
  static constexpr Extended Cv = Cp - R;
  static constexpr Extended T0 = 298.15L;
  static constexpr Extended P0 = 100.0L;
  static constexpr Extended MW = 28.97L;
  static inline int Destroyed = 0;  // objects destroyed so far

  ~TTestIdealGas() override { ++Destroyed; }

  Extended isIdealGas() override { return 1; }
  Extended MolarMass() override { return MW; }

  Extended Temperature(Extended* a) override { return Out(kov::qcTemperature, a, [](Extended T, Extended) { return T; }); }
  Extended Pressure(Extended* a) override { return Out(kov::qcPressure, a, [](Extended, Extended P) { return P; }); }
  Extended Enthalpy(Extended* a) override { return Out(kov::qcEnthalpy, a, [](Extended T, Extended) { return H(T); }); }
  Extended IntEnergy(Extended* a) override { return Out(kov::qcIntEnergy, a, [](Extended T, Extended) { return U(T); }); }
  Extended Entropy(Extended* a) override { return Out(kov::qcEntropy, a, [](Extended T, Extended P) { return S(T, P); }); }
  Extended Volume(Extended* a) override { return Out(kov::qcVolume, a, [](Extended T, Extended P) { return R * T / P; }); }
  Extended SpecHeat(Extended* a) override { return Out(kov::qcSpecHeat, a, [](Extended, Extended) { return Cp; }); }

  static Extended H(Extended T) { return Cp * (T - T0); }
  static Extended U(Extended T) { return Cv * (T - T0); }
  static Extended S(Extended T, Extended P) { return Cp * std::log(T / T0) - R * std::log(P / P0); }

 private:
  static bool Molar() { return kov::Settings.UnitSystem.Basis == 1; }
  // An internal value per kg from the argument of Kind in user units.
  static Extended In(int32_t kind, Extended x) {
    kov::ConvertInputToSI(kind, x);
    if (Molar() && (kind == kov::qcEnthalpy || kind == kov::qcIntEnergy || kind == kov::qcEntropy ||
                    kind == kov::qcVolume))
      x /= MW;
    return x;
  }

  // Finds T and P from the two arguments; false (with an error) when the call
  // does not give two different arguments that fix the state.
  bool State(const Extended* a, Extended& T, Extended& P) {
    if (ArgCount != 2) return Fail(201);
    const int32_t k1 = ArgKind[1], k2 = ArgKind[2];
    if (k1 == k2) return Fail(202);
    auto has = [&](int32_t k) { return k1 == k || k2 == k; };
    auto val = [&](int32_t k) { return In(k, k1 == k ? a[0] : a[1]); };
    const bool tp = has(kov::qcTemperature), pp = has(kov::qcPressure);
    const bool ok = (tp && (pp || has(kov::qcVolume) || has(kov::qcEntropy))) ||
                    (pp && (has(kov::qcEnthalpy) || has(kov::qcIntEnergy) || has(kov::qcEntropy) ||
                            has(kov::qcVolume)));
    if (!ok) return Fail(101);
    if (ProbeOnly) return false;  // arguments are fine; nothing is computed while probing
    if (tp) {
      T = val(kov::qcTemperature);
      if (pp) P = val(kov::qcPressure);
      else if (has(kov::qcVolume)) P = R * T / val(kov::qcVolume);
      else P = P0 * std::exp((Cp * std::log(T / T0) - val(kov::qcEntropy)) / R);
    } else {
      P = val(kov::qcPressure);
      if (has(kov::qcEnthalpy)) T = T0 + val(kov::qcEnthalpy) / Cp;
      else if (has(kov::qcIntEnergy)) T = T0 + val(kov::qcIntEnergy) / Cv;
      else if (has(kov::qcEntropy)) T = T0 * std::exp((val(kov::qcEntropy) + R * std::log(P / P0)) / Cp);
      else T = P * val(kov::qcVolume) / R;
    }
    return true;
  }

  bool Fail(int code) {
    if (kov::Run.ErrorCode <= 0) kov::Run.ErrorCode = code;
    return false;
  }

  template <class F>
  Extended Out(int32_t code, Extended* a, F f) {
    if (kov::Run.ErrorCode > 0) return kov::FailedOutput;
    Extended T = 0, P = 0;
    if (!State(a, T, P)) return ProbeOnly && kov::Run.ErrorCode <= 0 ? 0 : kov::FailedOutput;
    Extended x = f(T, P);
    if (Molar() && (code == kov::qcEnthalpy || code == kov::qcIntEnergy || code == kov::qcEntropy ||
                    code == kov::qcVolume || code == kov::qcSpecHeat))
      x *= MW;
    kov::ConvertOutputFromSI(code, x);
    return x;
  }
};

inline std::unique_ptr<kov::TFluid> MakeTestIdealGas(int32_t) { return std::make_unique<TTestIdealGas>(); }

}  // namespace kovtest
