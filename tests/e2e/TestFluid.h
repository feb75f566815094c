// A substance with closed-form properties for the end-to-end tests of
// property functions, entered as the user fluid "TestSubstance" (an ideal-gas
// user property file) so that equations name it like any other substance.
//
// Ideal gas with constant specific heat, computed in internal SI units
// (K, kPa, kJ/kg, kJ/kg-K, m^3/kg) and converted to and from the user's units
// around every call, as every real substance does:
//   h = cp (T - T0)     u = cv (T - T0)     v = R T / P
//   s = cp ln(T/T0) - R ln(P/P0)            cv = cp - R
// cp = 1.005, R = 0.287, T0 = 298.15 K, P0 = 100 kPa, molar mass 28.97 (on the
// molar basis internal values are per kmol).
//
// Argument rules of every state slot (the ideal-gas messages):
//   one argument: 107; three: 102; a quality (X): 103; the same kind twice:
//   101; a pair that does not fix the state in closed form: 107.
// Argument errors are raised while the compiler probes the call; nothing is
// computed then. Every call is recorded in Log, probes apart from real calls.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/Fluid.h"

namespace kove2e {

using kov::Extended;

// What the slots of all TestSubstance objects received.
struct TFluidCallLog {
  int Made = 0;             // objects constructed by the fluid factory
  int Destroyed = 0;        // objects destroyed
  int ProbeCalls = 0;       // calls made with ProbeOnly = 1
  int RealCalls = 0;        // calls made with ProbeOnly = 0
  // The last probe.
  int ProbeSlot = -1;
  int ProbeArgCount = 0;
  Extended ProbeArgs[3] = {0, 0, 0};
  // The last real call: slot, kinds, the values as the call gave them (user
  // units) and as the slot used them (internal units), and the conversion flag.
  int Slot = -1;
  int ArgCount = 0;
  int32_t Kind[3] = {0, 0, 0};
  Extended Raw[3] = {0, 0, 0};
  Extended Internal[3] = {0, 0, 0};
  int UnitConversion = -1;
  int32_t FluidIndex = -1;

  void Clear() { *this = TFluidCallLog{}; }
};

inline TFluidCallLog Log;

class TTestSubstance : public kov::TFluid {
 public:
  static constexpr Extended Cp = 1.005L;
  static constexpr Extended R = 0.287L;
  static constexpr Extended Cv = Cp - R;
  static constexpr Extended T0 = 298.15L;
  static constexpr Extended P0 = 100.0L;
  static constexpr Extended MW = 28.97L;

  ~TTestSubstance() override { ++Log.Destroyed; }

  Extended isIdealGas() override { return 1; }
  Extended MolarMass() override { return MW; }

  Extended Temperature(Extended* a) override {
    return Out(kov::slotTemperature, kov::qcTemperature, a, [](Extended T, Extended) { return T; });
  }
  Extended Pressure(Extended* a) override {
    return Out(kov::slotPressure, kov::qcPressure, a, [](Extended, Extended P) { return P; });
  }
  Extended Enthalpy(Extended* a) override {
    return Out(kov::slotEnthalpy, kov::qcEnthalpy, a, [](Extended T, Extended) { return Cp * (T - T0); });
  }
  Extended IntEnergy(Extended* a) override {
    return Out(kov::slotIntEnergy, kov::qcIntEnergy, a, [](Extended T, Extended) { return Cv * (T - T0); });
  }
  Extended Entropy(Extended* a) override {
    return Out(kov::slotEntropy, kov::qcEntropy, a,
               [](Extended T, Extended P) { return Cp * std::log(T / T0) - R * std::log(P / P0); });
  }
  Extended Volume(Extended* a) override {
    return Out(kov::slotVolume, kov::qcVolume, a, [](Extended T, Extended P) { return R * T / P; });
  }
  Extended SpecHeat(Extended* a) override {
    return Out(kov::slotSpecHeat, kov::qcSpecHeat, a, [](Extended, Extended) { return Cp; });
  }

 private:
  static bool Molar() { return kov::Settings.UnitSystem.Basis == 1; }
  static bool PerMass(int32_t q) {
    return q == kov::qcEnthalpy || q == kov::qcIntEnergy || q == kov::qcEntropy || q == kov::qcVolume ||
           q == kov::qcSpecHeat;
  }

  // An argument error stands while probing too: that is how the compiler
  // checks a call. An error already pending is kept.
  static bool Fail(int code) {
    if (kov::Run.ErrorCode <= 0) kov::Run.ErrorCode = code;
    return false;
  }

  // Checks the kinds of the call; true when they fix the state.
  bool KindsFit() {
    if (ArgCount < 2) return Fail(107);
    if (ArgCount > 2) return Fail(102);
    const int32_t k1 = ArgKind[1], k2 = ArgKind[2];
    if (k1 == kov::qcQuality || k2 == kov::qcQuality) return Fail(103);
    if (k1 == k2) return Fail(101);
    auto has = [&](int32_t k) { return k1 == k || k2 == k; };
    const bool tp = has(kov::qcTemperature), pp = has(kov::qcPressure);
    const bool ok = (tp && (pp || has(kov::qcVolume) || has(kov::qcEntropy))) ||
                    (pp && (has(kov::qcEnthalpy) || has(kov::qcIntEnergy) || has(kov::qcEntropy) ||
                            has(kov::qcVolume)));
    return ok ? true : Fail(107);
  }

  template <class F>
  Extended Out(int slot, int32_t code, Extended* a, F f) {
    if (ProbeOnly) {
      ++Log.ProbeCalls;
      Log.ProbeSlot = slot;
      Log.ProbeArgCount = ArgCount;
      for (int k = 0; k < 3; ++k) Log.ProbeArgs[k] = a[k];
      KindsFit();
      return 0;  // nothing is computed while probing
    }
    ++Log.RealCalls;
    Log.Slot = slot;
    Log.ArgCount = ArgCount;
    Log.UnitConversion = kov::Settings.PropertyUnitConversion;
    Log.FluidIndex = FluidIndex;
    if (kov::Run.ErrorCode > 0 || !KindsFit()) return kov::FailedOutput;
    Extended T = 0, P = 0;
    Extended in[3] = {0, 0, 0};
    for (int k = 0; k < 2; ++k) {
      Log.Kind[k] = ArgKind[k + 1];
      Log.Raw[k] = a[k];
      in[k] = a[k];
      kov::ConvertInputToSI(ArgKind[k + 1], in[k]);
      if (Molar() && PerMass(ArgKind[k + 1])) in[k] /= MW;
      Log.Internal[k] = in[k];
    }
    auto has = [&](int32_t k) { return ArgKind[1] == k || ArgKind[2] == k; };
    auto val = [&](int32_t k) { return ArgKind[1] == k ? in[0] : in[1]; };
    if (has(kov::qcTemperature)) {
      T = val(kov::qcTemperature);
      if (has(kov::qcPressure)) P = val(kov::qcPressure);
      else if (has(kov::qcVolume)) P = R * T / val(kov::qcVolume);
      else P = P0 * std::exp((Cp * std::log(T / T0) - val(kov::qcEntropy)) / R);
    } else {
      P = val(kov::qcPressure);
      if (has(kov::qcEnthalpy)) T = T0 + val(kov::qcEnthalpy) / Cp;
      else if (has(kov::qcIntEnergy)) T = T0 + val(kov::qcIntEnergy) / Cv;
      else if (has(kov::qcEntropy)) T = T0 * std::exp((val(kov::qcEntropy) + R * std::log(P / P0)) / Cp);
      else T = P * val(kov::qcVolume) / R;
    }
    Extended x = f(T, P);
    if (Molar() && PerMass(code)) x *= MW;
    kov::ConvertOutputFromSI(code, x);
    return x;
  }
};

inline std::unique_ptr<kov::TFluid> MakeTestSubstance(int32_t) {
  ++Log.Made;
  return std::make_unique<TTestSubstance>();
}

}  // namespace kove2e
