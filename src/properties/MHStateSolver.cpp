#include "properties/MHStateSolver.h"

#include <cmath>
#include <string>

#include "core/CheckedMath.h"
#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "properties/MHEquation.h"

namespace kov {

namespace {

TMHStateVars& S = MH.State;

Extended Tc() { return MHC(mh::Tc); }
Extended Pc() { return MHC(mh::Pc); }
bool Err() { return Run.ErrorCode > 0; }
void Fail(int32_t Code) { Run.ErrorCode = Code; }
bool Finite(Extended X) { return std::isfinite(X); }

void Fail209() {
  if (MH.FluidIndex > 0)
    if (const TFluidRec* e = FluidEntry(MH.FluidIndex)) Run.PendingHelpContext = e->HelpContext;
  Fail(msgAboveCriticalTwoPhase);
}

std::string NumberWithUnits(int32_t Kind, Extended X) {
  std::string text = FormatNumber(X, Settings.MessageNumberFormat);
  if (Kind >= 1 && Kind <= 6) text += " " + UnitTextOfQuantity(Kind);
  return text;
}

// ---- Mixture at (T, x) and the residual functions ----------------------------

struct TMix {
  Extended P = 0, vf = 0, vg = 0, hfg = 0, v = 0, h = 0, s = 0;
};

// The two-phase mixture at T and x (mixture pressure for a blend record).
bool Mixture(Extended T, Extended x, TMix& m) {
  const Extended P1 = MHSatPressure(T);
  m.P = MHRecordIsBlend() ? P1 + x * (MHDewPressure(T) - P1) : P1;
  if (Err()) return false;
  m.vg = MHVolume(m.P, T);
  m.vf = 1 / MHSatLiquidDensity(T);
  m.hfg = MHVaporizationEnthalpy(m.P, m.vf, m.vg, T);
  m.v = m.vg - (1 - x) * (m.vg - m.vf);
  m.h = MHEnthalpy(T, m.vg, m.P) - (1 - x) * m.hfg;
  m.s = MHEntropy(m.vg, T) - (1 - x) * m.hfg / T;
  return true;
}

Extended SatPressureResidual(Extended T, Extended P, Extended) { return MHSatPressure(T) - P; }
Extended DewPressureResidual(Extended T, Extended P, Extended) { return MHDewPressure(T) - P; }

Extended QualityVolumeResidual(Extended T, Extended v, Extended x) {
  TMix m;
  if (!Mixture(T, x, m)) return FailedOutput;
  return m.v - v;
}
Extended QualityEnthalpyResidual(Extended T, Extended h, Extended x) {
  TMix m;
  if (!Mixture(T, x, m)) return FailedOutput;
  return m.h - h;
}
Extended QualityEntropyResidual(Extended T, Extended s, Extended x) {
  TMix m;
  if (!Mixture(T, x, m)) return FailedOutput;
  return m.s - s;
}
Extended QualityEnergyResidual(Extended T, Extended u, Extended x) {
  TMix m;
  if (!Mixture(T, x, m)) return FailedOutput;
  return m.h - (u + MHJPrime * m.P * ((1 - x) * m.vf + x * m.vg));
}
Extended VolumeEnthalpyResidual(Extended v, Extended h, Extended T) {
  if (T <= 0) {
    Fail(msgPropertyNoConvergence);
    return FailedOutput;
  }
  return MHEnthalpy(T, v, MHPressure(v, T)) - h;
}
Extended VolumeEntropyResidual(Extended v, Extended s, Extended T) { return MHEntropy(v, T) - s; }
Extended TemperatureEntropyResidual(Extended T, Extended s, Extended v) { return MHEntropy(v, T) - s; }

// Saturated-liquid enthalpy and entropy at T (from the saturation pressure).
void SatLiquid(Extended T, Extended Psat, Extended& h, Extended& s) {
  const Extended vf = 1 / MHSatLiquidDensity(T);
  const Extended vg = MHVolume(Psat, T);
  const Extended hfg = MHVaporizationEnthalpy(Psat, vf, vg, T);
  h = MHEnthalpy(T, vg, Psat) - hfg;
  s = MHEntropy(vg, T) - hfg / T;
}

Extended PressureEntropyResidual(Extended T, Extended s, Extended P) {
  const Extended Psat = MHSatPressure(T);
  if (Err()) return FailedOutput;
  if (P <= Psat || P > Pc()) return MHEntropy(MHVolume(P, T), T) - s;
  Extended hl, sl;
  SatLiquid(T, Psat, hl, sl);
  return sl - s;
}

Extended PressureEnthalpyResidual(Extended T, Extended h, Extended P) {
  const Extended Psat = MHSatPressure(T);
  if (Err()) return FailedOutput;
  if (P <= Psat) return MHEnthalpy(T, MHVolume(P, T), P) - h;
  Extended hl, sl;
  SatLiquid(T, Psat, hl, sl);
  return hl - h;
}

// Solved for P (T and u given).
Extended PressureEnergyResidual(Extended P, Extended u, Extended T) {
  S.P = P;
  S.v = MHVolume(P, T);
  if (Err()) return FailedOutput;
  S.h = MHEnthalpy(T, S.v, P);
  return u - MHIntEnergy();
}

// Solved for T (P and u given).
Extended TemperatureEnergyResidual(Extended T, Extended u, Extended P) {
  const Extended Pb = MHSatPressure(T);
  const Extended Pd = MHRecordIsBlend() ? MHDewPressure(T) : Pb;
  if (Err()) return FailedOutput;
  S.P = P;
  if (P < Pd || T >= Tc()) {
    S.v = MHVolume(P, T);
    S.h = MHEnthalpy(T, S.v, P);
  } else if (P > Pb || Pd == Pb) {
    const Extended vf = 1 / MHSatLiquidDensity(T);
    const Extended vg = MHVolume(Pb, T);
    S.h = MHEnthalpy(T, vg, Pb) - MHVaporizationEnthalpy(Pb, vf, vg, T);
    S.v = vf;
  } else {
    S.x = (P - Pb) / (Pd - Pb);
    const Extended vf = 1 / MHSatLiquidDensity(T);
    const Extended vg = MHVolume(P, T);
    S.h = MHEnthalpy(T, vg, P) - MHVaporizationEnthalpy(P, vf, vg, T);
    S.v = vf + S.x * (vg - vf);
  }
  return u - MHIntEnergy();
}

// The coarse scan for a start temperature: from 0.95 Tc down in steps of
// D Tc while |residual| falls. An error met by a trial only ends the scan.
Extended ScanStart(TMHResidual F, Extended P1, Extended P2, int N, Extended D) {
  Extended T = 0.95L * Tc();
  Extended f = std::fabs(F(T, P1, P2));
  for (int i = 0; i < N && !Err(); ++i) {
    const Extended T2 = T - D * Tc();
    const Extended f2 = std::fabs(F(T2, P1, P2));
    if (Err() || !Finite(f2) || f2 >= f) break;
    T = T2;
    f = f2;
  }
  if (Run.ErrorCode != 58) Run.ErrorCode = 0;
  return T;
}

// ---- Pair routines with T or P -------------------------------------------------

void StateTx(Extended T, Extended x) {
  if (x < 0 || x > 1) return Fail(msgQualityRange);
  if (T > Tc()) return Fail209();
  const Extended vf = 1 / MHSatLiquidDensity(T);
  Extended P = MHSatPressure(T);
  const Extended Pb = P;
  Extended Pd = P;
  if (MH.Blend) {
    Pd = MHDewPressure(T);
    P = Pd;
  }
  if (Err()) return;
  const Extended vg = MHVolume(P, T);
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
  S.T = T;
  S.P = P;
  S.x = x;
  S.v = vf + x * (vg - vf);
  S.h = MHEnthalpy(T, vg, P) - (1 - x) * hfg;
  S.s = MHEntropy(vg, T) - (1 - x) * hfg / T;
  S.u = MHIntEnergy();
  if (MH.Blend) S.P = Pb + x * (Pd - Pb);
}

void CompressedFromTx(Extended T, Extended P) {
  StateTx(T, 0);
  if (Err()) return;
  S.P = P;
  S.h = S.u + MHJPrime * P * S.v;
  S.x = MHLiquidMarker;
}

void VapourTP(Extended T, Extended P) {
  S.T = T;
  S.P = P;
  S.v = MHVolume(P, T);
  S.h = MHEnthalpy(T, S.v, P);
  S.s = MHEntropy(S.v, T);
  S.x = MHVapourMarker;
  S.u = MHIntEnergy();
}

void StateTP(Extended T, Extended P) {
  Extended Psat = FailedOutput;
  if (T < Tc()) {
    Psat = MHSatPressure(T);
    if (Err()) return;
    if (std::fabs(P - Psat) / Psat < 1e-7L) {
      Extended Pu = P, Tu = T;
      MHFromEng(2, Pu, 0);
      MHFromEng(1, Tu, 0);
      SetMessageParam(1, NumberWithUnits(2, Pu));
      SetMessageParam(2, NumberWithUnits(1, Tu));
      return Fail(msgSaturationPressureGiven);
    }
  }
  if (P > Psat && T <= Tc()) return CompressedFromTx(T, P);
  VapourTP(T, P);
}

void StateTPBlend(Extended T, Extended P) {
  const Extended Pb = MHSatPressure(T), Pd = MHDewPressure(T);
  if (Err()) return;
  if (P > Pb && T <= Tc()) return CompressedFromTx(T, P);
  if (P >= Pd && P <= Pb && T <= Tc()) return StateTx(T, Pb == Pd ? 1 : 1 - (P - Pd) / (Pb - Pd));
  VapourTP(T, P);
}

void SuperheatTv(Extended T, Extended v) {
  S.T = T;
  S.v = v;
  S.x = MHVapourMarker;
  S.P = MHPressure(v, T);
  S.h = MHEnthalpy(T, v, S.P);
  S.s = MHEntropy(v, T);
  S.u = MHIntEnergy();
}

void AddSubcooledWarning(const std::string& prefix) {
  if (Run.ErrorCode > 0 || !Settings.Preferences.DisplayWarningsPref) return;
  SetMessageParam(1, MHFluidName(MH.FluidCode));
  AddWarning(prefix + MessageText(msgSubcooledEstimate), false);
  Run.ErrorCode = 0;
}

void StateTv(Extended T, Extended v) {
  if (T > Tc()) return SuperheatTv(T, v);
  const Extended Pb = MHSatPressure(T);
  const Extended Pd = MH.Blend ? MHDewPressure(T) : Pb;
  if (Err()) return;
  const Extended vg = MHVolume(Pd, T);
  if (v > vg) return SuperheatTv(T, v);
  const Extended vf = 1 / MHSatLiquidDensity(T);
  Extended xq = (v - vf) / (vg - vf);
  S.x = xq;
  if (xq < 0) {
    xq = 0;
    S.x = MHLiquidMarker;
    AddSubcooledWarning(
        "The specific volume provided to this routine is less than the specific volume for saturated liquid at "
        "the same temperature.  ");
  }
  const Extended P = MH.Blend ? Pb + xq * (Pd - Pb) : Pb;
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
  S.T = T;
  S.P = P;
  S.v = v;
  S.h = MHEnthalpy(T, vg, P) - (1 - xq) * hfg;
  S.s = MHEntropy(vg, T) - (1 - xq) * hfg / T;
  S.u = MHIntEnergy();
}

// The superheated volume at T of enthalpy h.
void SuperheatTh(Extended T, Extended h) {
  S.x = MHVapourMarker;
  // The ideal-gas volume at the saturation pressure of T (the highest vapour
  // pressure of the isotherm) starts the search on the vapour branch.
  const Extended Ts = T >= Tc() ? Tc() - 1 : T;
  Extended v = MHC(mh::R) * T / MHSatPressure(Ts);
  if (Err()) return;
  MHSecantSolve(v, &VolumeEnthalpyResidual, 1e-5L, h, T);
  if (Err()) return;
  S.T = T;
  S.v = v;
  S.h = h;
  S.P = MHPressure(v, T);
  S.s = MHEntropy(v, T);
  S.u = MHIntEnergy();
}

void StateTh(Extended T, Extended h) {
  if (T > Tc()) return SuperheatTh(T, h);
  const Extended Pb = MHSatPressure(T);
  const Extended Pv = MH.Blend ? MHDewPressure(T) : Pb;
  if (Err()) return;
  Extended vg = MHVolume(Pv, T);
  const Extended hg = MHEnthalpy(T, vg, Pv);
  if (h > hg) return SuperheatTh(T, h);
  const Extended vf = 1 / MHSatLiquidDensity(T);
  Extended P = Pv;
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
  Extended x = 1 - (hg - h) / hfg;
  if (MH.Blend) {
    P = Pb + x * (Pv - Pb);
    vg = MHVolume(P, T);
  }
  S.T = T;
  S.P = P;
  S.h = h;
  S.x = x;
  S.v = vg - (1 - x) * (vg - vf);
  S.s = MHEntropy(vg, T) - (1 - x) * hfg / T;
  if (x < 0) {
    S.x = MHLiquidMarker;
    S.v = vf;
    S.s = MHEntropy(vg, T) - hfg / T;
  }
  S.u = MHIntEnergy();
}

void StateTs(Extended T, Extended s) {
  const Extended Pb = MHSatPressure(T);
  const Extended Pv = MH.Blend ? MHDewPressure(T) : Pb;
  if (Err()) return;
  Extended vg = MHVolume(Pv, T);
  const Extended sg = MHEntropy(vg, T);
  S.T = T;
  S.s = s;
  if (s > sg) {
    S.x = MHVapourMarker;
    Extended a = 2 / MHSatLiquidDensity(T);
    for (int i = 0; i < 16 && std::fabs(VolumeEntropyResidual(2 * a, s, T)) < std::fabs(VolumeEntropyResidual(a, s, T));
         ++i)
      a *= 2;
    MHSecantSolve(a, &VolumeEntropyResidual, 1e-5L, s, T);
    if (Err()) return;
    S.v = a;
    S.P = MHPressure(a, T);
    S.h = MHEnthalpy(T, a, S.P);
  } else {
    const Extended vf = 1 / MHSatLiquidDensity(T);
    Extended P = Pv;
    const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
    const Extended x = 1 - (sg - s) / (hfg / T);
    if (MH.Blend) {
      P = Pb + x * (Pv - Pb);
      vg = MHVolume(P, T);
    }
    S.P = P;
    S.x = x;
    S.v = vg - (1 - x) * (vg - vf);
    S.h = MHEnthalpy(T, vg, P) - (1 - x) * hfg;
    if (x < 0) {
      S.x = MHLiquidMarker;
      S.v = vf;
      S.h = MHEnthalpy(T, vg, P) - hfg;
    }
  }
  S.u = MHIntEnergy();
}

void StateTu(Extended T, Extended u) {
  const Extended Pb = MHSatPressure(T);
  if (Err()) return;
  const Extended Pv = MH.Blend ? MHDewPressure(T) : Pb;
  if (Err()) return;
  Extended vg = MHVolume(Pv, T);
  const Extended ug = MHEnthalpy(T, vg, Pv) - MHJPrime * Pv * vg;
  S.T = T;
  S.u = u;
  if (u > ug) {
    Extended P = Pv;
    MHSecantSolve(P, &PressureEnergyResidual, 1e-5L, u, T);
    if (Err()) return;
    S.T = T;
    S.u = u;
    S.P = P;
    S.v = MHVolume(P, T);
    S.h = u + MHJPrime * P * S.v;
    S.s = MHEntropy(S.v, T);
    S.x = MHVapourMarker;
    return;
  }
  const Extended vf = 1 / MHSatLiquidDensity(T);
  Extended P = Pv;
  const Extended hfg = MHVaporizationEnthalpy(Pv, vf, vg, T);
  const Extended x = 1 - (ug - u) / (hfg - (vg - vf) * Pv * MHJPrime);
  if (MH.Blend) {
    P = Pb + x * (Pv - Pb);
    vg = MHVolume(P, T);
  }
  S.P = P;
  S.x = x;
  S.v = vg - (1 - x) * (vg - vf);
  S.s = MHEntropy(vg, T) - (1 - x) * hfg / T;
  if (x < 0) {
    S.x = MHLiquidMarker;
    S.v = vf;
    S.s = MHEntropy(vg, T) - hfg / T;
  }
  S.h = u + MHJPrime * S.P * S.v;
}

void StateVx(Extended v, Extended x);
void StateSx(Extended s, Extended x);
void StateHx(Extended h, Extended x);
void StateUx(Extended u, Extended x);

// Newton on T at fixed v and P (above the dome or the critical point).
void SuperheatPv(Extended P, Extended v) {
  S.x = MHVapourMarker;
  Extended T = Tc() + 10;
  const Extended tol = MH.Blend ? 1e-4L : 1e-5L;
  Extended prevR = 10000, prevStep = 0;
  for (int count = 0;;) {
    Extended r = MHPressure(v, T) - P;
    for (int retry = 0; retry < 10 && std::fabs(r) > std::fabs(prevR); ++retry) {
      T -= prevStep / 1.7L;
      r = MHPressure(v, T) - P;
    }
    ++count;
    CheckUserBreak();
    const Extended d = MHdPdT(v, T);
    const Extended Tnew = d != 0 ? T - r / d : T;
    const Extended step = Tnew - T;
    T = Tnew;
    prevR = r;
    prevStep = step;
    if (!Finite(T)) return Fail(msgPropertyNoConvergence);
    if (std::fabs(step) < tol || Run.StopRequested || Err()) break;
    if (count > 50) return Fail(msgPropertyNoConvergence);
  }
  if (Err()) return;
  S.T = T;
  S.P = P;
  S.v = v;
  S.h = MHEnthalpy(T, v, P);
  S.s = MHEntropy(v, T);
  S.u = MHIntEnergy();
}

void StatePv(Extended P, Extended v) {
  if (v > MHC(mh::vc) && P > Pc()) return SuperheatPv(P, v);
  Extended TB, TD;
  MHSatTemperatures(P, TB, TD);
  if (Err()) return;
  const Extended vg = MHVolume(P, TD);
  if (v > vg) return SuperheatPv(P, v);
  const Extended vf = 1 / MHSatLiquidDensity(TB);
  const Extended x = (v - vf) / (vg - vf);
  const Extended T = TB + x * (TD - TB);
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
  S.T = T;
  S.P = P;
  S.v = v;
  S.x = x;
  S.h = MHEnthalpy(T, vg, P) - (1 - x) * hfg;
  S.s = MHEntropy(vg, T) - (1 - x) * hfg / T;
  if (x >= 0 && vf <= vg) {
    S.u = MHIntEnergy();
    return;
  }
  StateVx(v, 0);
  if (Err()) return;
  if (S.P >= P) return;
  S.x = MHLiquidMarker;
  S.P = P;
  S.h = S.u + MHJPrime * P * S.v;
}

void StatePx(Extended P, Extended x) {
  if (x < 0 || x > 1) return Fail(msgQualityRange);
  if (P > Pc()) return Fail209();
  Extended TB, TD;
  MHSatTemperatures(P, TB, TD);
  if (Err()) return;
  const Extended vf = 1 / MHSatLiquidDensity(TB);
  const Extended vg = MHVolume(P, TD);
  const Extended hg = MHEnthalpy(TD, vg, P);
  const Extended sg = MHEntropy(vg, TD);
  const Extended T = TB + x * (TD - TB);
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
  S.T = T;
  S.P = P;
  S.x = x;
  S.v = vg - (1 - x) * (vg - vf);
  S.h = hg - (1 - x) * hfg;
  S.s = sg - (1 - x) * hfg / T;
  S.u = MHIntEnergy();
}

void SuperheatPs(Extended P, Extended s) {
  Extended T = Tc() + 10;
  MHSecantSolve(T, &PressureEntropyResidual, 1e-5L, s, P);
  if (Err()) return;
  S.x = MHVapourMarker;
  S.T = T;
  S.P = P;
  S.s = s;
  S.v = MHVolume(P, T);
  S.h = MHEnthalpy(T, S.v, P);
  S.u = MHIntEnergy();
}

void StatePs(Extended P, Extended s) {
  if (P < 0) return Fail(msgPressureNotPositive);
  Extended TB = 0, TD = 0, vg = 0, sg = 0;
  if (P <= Pc()) {
    MHSatTemperatures(P, TB, TD);
    vg = MHVolume(P, TD);
    sg = MHEntropy(vg, TD);
  }
  if (P > Pc() || s > sg || Err()) {
    Run.ErrorCode = 0;
    return SuperheatPs(P, s);
  }
  const Extended vf = 1 / MHSatLiquidDensity(TB);
  const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, TB);
  const Extended x = 1 - (sg - s) / (hfg / TB);
  S.P = P;
  S.s = s;
  S.x = x;
  S.v = vf + x * (vg - vf);
  S.T = TB + x * (TD - TB);
  S.h = MHEnthalpy(S.T, vg, P) - (1 - x) * hfg;
  if (x >= 0 && vf <= vg) {
    S.u = MHIntEnergy();
    return;
  }
  StateSx(s, 0);
  if (Err()) return;
  S.x = MHLiquidMarker;
  S.v = vf;
  S.P = P;
  S.h = S.u + MHJPrime * P * S.v;
}

void SuperheatPh(Extended P, Extended h, Extended T) {
  MHSecantSolve(T, &PressureEnthalpyResidual, 1e-5L, h, P);
  if (Err()) return;
  S.x = MHVapourMarker;
  S.T = T;
  S.P = P;
  S.h = h;
  S.v = MHVolume(P, T);
  S.s = MHEntropy(S.v, T);
  S.u = MHIntEnergy();
}

void StatePh(Extended P, Extended h) {
  if (P < 0) return Fail(msgPressureNotPositive);
  if (P >= Pc()) return SuperheatPh(P, h, Tc() + 10);
  Extended TB, TD;
  MHSatTemperatures(P, TB, TD);
  if (Err()) return;
  const Extended vg = MHVolume(P, TB);
  const Extended hg = MHEnthalpy(TB, vg, P);
  if (h > hg) return SuperheatPh(P, h, TB);
  Extended T = TB > Tc() ? 0.99L * Tc() : TB;
  const Extended Psat = MHSatPressure(T);
  if (Err()) return;
  const Extended vf = 1 / MHSatLiquidDensity(T);
  const Extended hfg = MHVaporizationEnthalpy(Psat, vf, vg, T);
  const Extended x = 1 - (hg - h) / hfg;
  S.T = T;
  S.P = P;
  S.h = h;
  S.x = x;
  S.v = vf + x * (vg - vf);
  S.s = MHEntropy(vg, T) - (1 - x) * hfg / T;
  if (x >= 0) {
    S.u = MHIntEnergy();
    return;
  }
  // Compressed liquid: the saturated liquid whose u + J' P v at the given
  // pressure is h (a second pass lowers h by the pressure's share).
  StateHx(h, 0);
  if (Err()) return;
  const Extended vl = 1 / MHSatLiquidDensity(S.T);
  StateHx(h - (P - S.P) * vl * MHJPrime, 0);
  if (Err()) return;
  S.v = 1 / MHSatLiquidDensity(S.T);
  S.x = MHLiquidMarker;
  S.h = h;
  S.P = P;
}

void StatePhBlend(Extended P, Extended h) {
  if (P < 0) return Fail(msgPressureNotPositive);
  if (P >= Pc()) return SuperheatPh(P, h, Tc() + 10);
  Extended TB, TD;
  MHSatTemperatures(P, TB, TD);
  if (Err()) return;
  Extended vg = MHVolume(P, TD);
  Extended hg = MHEnthalpy(TD, vg, P);
  if (h > hg) return SuperheatPh(P, h, TD);
  Extended x = 1, T = TD, vf = 0, hfg = 0;
  for (int pass = 0; pass < 4; ++pass) {
    if (x < 0) x = 0;
    T = TB + x * (TD - TB);
    hg = MHEnthalpy(T, vg, P);
    if (T > Tc()) T = 0.99L * Tc();
    vg = MHVolume(P, T);
    if (Err()) return;
    vf = 1 / MHSatLiquidDensity(T);
    hfg = MHVaporizationEnthalpy(P, vf, vg, T);
    x = 1 - (hg - h) / hfg;
  }
  S.T = T;
  S.P = P;
  S.h = h;
  S.x = x;
  S.v = vf + x * (vg - vf);
  S.s = MHEntropy(vg, T) - (1 - x) * hfg / T;
  if (x >= 0) {
    S.u = MHIntEnergy();
    return;
  }
  StateHx(h, 0);
  if (Err()) return;
  vf = 1 / MHSatLiquidDensity(S.T);
  StateHx(h - (P - S.P) * vf * MHJPrime, 0);
  if (Err()) return;
  S.x = MHLiquidMarker;
  S.h = h;
  S.P = P;
  S.v = vf;
}

void StatePu(Extended P, Extended u) {
  StateUx(u, 0);
  if (!Err() && S.P < P) {
    S.x = MHLiquidMarker;
    S.P = P;
    S.h = u + MHJPrime * P * S.v;
    return;
  }
  if (Run.ErrorCode != 58) Run.ErrorCode = 0;
  // Inside the dome at this pressure, u is linear in the quality along the
  // isobar: the state is found from the saturated ends.
  if (P < Pc()) {
    StatePx(P, 0);
    if (Err()) return;
    const Extended uf = S.u;
    StatePx(P, 1);
    if (Err()) return;
    const Extended ug = S.u;
    if (u <= ug && ug > uf) {
      StatePx(P, std::max<Extended>(0, (u - uf) / (ug - uf)));
      return;
    }
  }
  Extended T;
  if (P >= Pc()) {
    T = Tc();
  } else {
    Extended TB, TD;
    MHSatTemperatures(P, TB, TD);
    if (Err()) return;
    T = TD;
  }
  T += 1;
  Run.ErrorCode = 0;
  MHSecantSolve(T, &TemperatureEnergyResidual, 1e-5L, u, P);
  if (Err()) return;
  S.T = T;
  S.P = P;
  S.u = u;
  S.h = u + MHJPrime * P * S.v;
  S.s = MHEntropy(S.v, T);
  S.v = MHVolume(P, T);
  S.x = MHVapourMarker;
}

// ---- Pair routines without T or P ------------------------------------------------

void FinishMixture(Extended T, Extended x, bool BubbleForBlend) {
  TMix m;
  if (BubbleForBlend && MH.Blend) {
    // The mixture at the bubble pressure.
    const Extended P = MHSatPressure(T);
    if (Err()) return;
    m.P = P;
    m.vg = MHVolume(P, T);
    m.vf = 1 / MHSatLiquidDensity(T);
    m.hfg = MHVaporizationEnthalpy(P, m.vf, m.vg, T);
    m.v = m.vg - (1 - x) * (m.vg - m.vf);
    m.h = MHEnthalpy(T, m.vg, P) - (1 - x) * m.hfg;
    m.s = MHEntropy(m.vg, T) - (1 - x) * m.hfg / T;
  } else if (!Mixture(T, x, m)) {
    return;
  }
  S.T = T;
  S.x = x;
  S.P = m.P;
  S.v = m.v;
  S.h = m.h;
  S.s = m.s;
  S.u = MHIntEnergy();
}

void StateVx(Extended v, Extended x) {
  if (x < 0 || x > 1) return Fail(msgQualityRange);
  Extended T = ScanStart(&QualityVolumeResidual, v, x, 16, 0.05L);
  MHSecantSolve(T, &QualityVolumeResidual, 1e-5L, v, x);
  if (Err()) return;
  FinishMixture(T, x, false);
  S.v = v;
}

void StateSx(Extended s, Extended x) {
  if (x < 0 || x > 1) return Fail(msgQualityRange);
  Extended T = ScanStart(&QualityEntropyResidual, s, x, 16, 0.05L);
  MHSecantSolve(T, &QualityEntropyResidual, 1e-5L, s, x);
  if (Err()) return;
  if (T > Tc()) return Fail209();
  FinishMixture(T, x, false);
  S.s = s;
}

void StateHx(Extended h, Extended x) {
  if (x < 0 || x > 1) return Fail(msgQualityRange);
  Extended T = ScanStart(&QualityEnthalpyResidual, h, x, 9, 0.1L);
  MHSecantSolve(T, &QualityEnthalpyResidual, 1e-5L, h, x);
  if (Err()) return;
  FinishMixture(T, x, true);
  S.h = h;
}

void StateUx(Extended u, Extended x) {
  if (x < 0 || x > 1) return Fail(msgQualityRange);
  Extended T = 0.8L * Tc();
  MHSecantSolve(T, &QualityEnergyResidual, 1e-5L, u, x);
  if (Err()) return;
  FinishMixture(T, x, true);
  S.u = u;
  S.h = u + MHJPrime * S.P * S.v;
}

// Two-phase residual of (s, v) at T; leaves P, the mean quality and the
// mixture parts in the outputs.
struct TSvParts {
  Extended P = 0, vf = 0, vg = 0, hfg = 0, x = 0;
};

Extended SvResidual(Extended T, Extended s, Extended v, TSvParts& p) {
  p.P = MHSatPressure(T);
  if (Err()) return FailedOutput;
  p.vg = MHVolume(p.P, T);
  p.vf = 1 / MHSatLiquidDensity(T);
  p.hfg = MHVaporizationEnthalpy(p.P, p.vf, p.vg, T);
  const Extended sg = MHEntropy(p.vg, T);
  const Extended xs = (s - (sg - p.hfg / T)) / (p.hfg / T);
  const Extended xv = (v - p.vf) / (p.vg - p.vf);
  p.x = (xs + xv) / 2;
  return xs - xv;
}

Extended SvScanResidual(Extended T, Extended s, Extended v) {
  TSvParts p;
  return SvResidual(T, s, v, p);
}

// The 1-D fallback of the caloric pairs above the dome at fixed v: the
// temperature whose h(T, v) (or u) matches.
Extended IsochoreEnthalpyResidual(Extended T, Extended target, Extended v) {
  if (T <= 0) {
    Fail(msgPropertyNoConvergence);
    return FailedOutput;
  }
  const Extended P = MHPressure(v, T);
  return MHEnthalpy(T, v, P) - target;
}
Extended IsochoreEnergyResidual(Extended T, Extended target, Extended v) {
  if (T <= 0) {
    Fail(msgPropertyNoConvergence);
    return FailedOutput;
  }
  const Extended P = MHPressure(v, T);
  return MHEnthalpy(T, v, P) - MHJPrime * P * v - target;
}

void StateSv(Extended s, Extended v) {
  TSvParts p;
  Extended T0 = ScanStart(&SvScanResidual, s, v, 16, 0.05L);
  Extended f0 = SvResidual(T0, s, v, p);
  Extended T1 = 1.05L * T0;
  Extended f1 = SvResidual(T1, s, v, p);
  Extended T = T1, f = f1;
  int steps = 0;
  while (!Err() && std::fabs(f) >= 1e-5L && steps <= 50) {
    ++steps;
    if (f1 == f0) break;
    T = T1 - f1 * (T1 - T0) / (f1 - f0);
    f = SvResidual(T, s, v, p);
    T0 = T1;
    f0 = f1;
    T1 = T;
    f1 = f;
    if (!Finite(T)) break;
  }
  if (steps > 50 || p.x > 1 || Err() || !Finite(T) || std::fabs(f) >= 1e-5L) {
    Run.ErrorCode = 0;
    T = 0.8L * Tc();
    MHSecantSolve(T, &TemperatureEntropyResidual, 1e-5L, s, v);
    if (Err()) return;
    S.T = T;
    S.s = s;
    S.v = v;
    S.P = MHPressure(v, T);
    S.h = MHEnthalpy(T, v, S.P);
    S.x = MHVapourMarker;
  } else {
    S.T = T;
    S.s = s;
    S.v = v;
    S.P = p.P;
    S.x = p.x;
    S.h = MHEnthalpy(T, p.vg, p.P) - (1 - p.x) * p.hfg;
  }
  S.u = MHIntEnergy();
}

// Two-dimensional Newton in (T, P) on F1 = G1(T, P) and F2 = G2(T, P), with
// forward differences of relative size Rel (at least Abs), the doubled step
// limited to (LimT, LimP), then up to two halvings keeping the first point
// that lowers F1^2 + F2^2. Error 210 after 50 steps.
template <class TFun>
void Newton2(Extended& T, Extended& P, TFun F, Extended Rel, Extended Abs) {
  for (int step = 0;; ++step) {
    if (step >= 50) return Fail(msgPropertyNoConvergence);
    CheckUserBreak();
    if (Err()) return;
    Extended f1, f2, a1, a2, b1, b2;
    F(T, P, f1, f2);
    if (Err()) return;
    const Extended dT = std::max(Rel * T, Abs), dP = std::max(Rel * P, Abs);
    F(T + dT, P, a1, a2);
    F(T, P + dP, b1, b2);
    if (Err()) return;
    const Extended j11 = (a1 - f1) / dT, j21 = (a2 - f2) / dT, j12 = (b1 - f1) / dP, j22 = (b2 - f2) / dP;
    const Extended det = j11 * j22 - j12 * j21;
    if (det == 0 || !Finite(det)) return Fail(msgPropertyNoConvergence);
    Extended sT = 2 * -(j22 * f1 - j12 * f2) / det;
    Extended sP = 2 * -(-j21 * f1 + j11 * f2) / det;
    sT = std::max<Extended>(-100, std::min<Extended>(100, sT));
    sP = std::max<Extended>(-20, std::min<Extended>(20, sP));
    const Extended T0 = T, P0 = P, norm0 = f1 * f1 + f2 * f2;
    for (int h = 0; h < 2; ++h) {
      sT /= 2;
      sP /= 2;
      P = P0 + sP;
      if (P < 0.01L) P = 0.01L;
      T = T0 + sT;
      Extended g1, g2;
      F(T, P, g1, g2);
      if (Err()) return;
      if (g1 * g1 + g2 * g2 < norm0 || Run.StopRequested) break;
    }
    if (!Finite(T) || !Finite(P) || T <= 0) return Fail(msgPropertyNoConvergence);
    if (std::fabs(P - P0) < 1e-5L && std::fabs(T - T0) < 1e-5L) return;
    if (Run.StopRequested) return;
  }
}

void StateHs(Extended cal, Extended s, bool isU) {
  const Extended given = cal;
  if (!isU) {
    StateSx(s, 0);
    if (!Err()) {
      const Extended Pest = (given - S.u) / (S.v * MHJPrime);
      if (Pest > S.P) {
        // A compressed liquid of the incompressible model: the saturated
        // liquid's u and v at the pressure that makes h come out as given.
        S.P = Pest;
        S.h = given;
        S.x = MHLiquidMarker;
        return;
      }
    }
  }
  Run.ErrorCode = 0;
  auto residual = [&](Extended T, Extended& x, Extended& P, Extended& v, Extended& h) -> Extended {
    P = MHSatPressure(T);
    if (Err()) return FailedOutput;
    const Extended vg = MHVolume(P, T), vf = 1 / MHSatLiquidDensity(T);
    const Extended hfg = MHVaporizationEnthalpy(P, vf, vg, T);
    const Extended sf = MHEntropy(vg, T) - hfg / T;
    const Extended xs = (s - sf) / (hfg / T);
    h = given;
    if (isU) {
      const Extended vv = xs > 1 ? vg : vf + xs * (vg - vf);
      h = given + MHJPrime * P * vv;
    }
    const Extended xh = (h - (MHEnthalpy(T, vg, P) - hfg)) / hfg;
    x = (xh + xs) / 2;
    v = vf + x * (vg - vf);
    return xh - xs;
  };
  Extended x = 0, P = 0, v = 0, h = 0;
  Extended T0 = 0.95L * Tc(), best = -1;
  for (int i = 0; i <= 17; ++i) {
    const Extended T = (0.95L - 0.05L * i) * Tc();
    const Extended f = residual(T, x, P, v, h);
    if (Err()) {
      Run.ErrorCode = 0;
      continue;
    }
    if (x >= 0 && (best < 0 || std::fabs(f) < best)) {
      best = std::fabs(f);
      T0 = T;
    }
  }
  Extended f0 = residual(T0, x, P, v, h);
  Extended T1 = 1.05L * T0;
  Extended f1 = residual(T1, x, P, v, h);
  if (x < 0) {
    T1 = 0.96L * T0;
    f1 = residual(T1, x, P, v, h);
  }
  Extended T = T1, f = f1;
  int steps = 0;
  while (!Err() && std::fabs(f) >= 1e-5L && steps <= 50) {
    ++steps;
    if (f1 == f0) break;
    T = T1 - 0.8L * f1 * (T1 - T0) / (f1 - f0);
    f = residual(T, x, P, v, h);
    T0 = T1;
    f0 = f1;
    T1 = T;
    f1 = f;
    if (!Finite(T)) break;
  }
  const bool twoPhase = !(steps > 50 || x > 1 || x < 0 || Err() || !Finite(T) || std::fabs(f) >= 1e-5L);
  if (twoPhase) {
    S.T = T;
    S.P = P;
    S.x = x;
    S.v = v;
    S.s = s;
    S.h = h;
    if (isU) {
      S.u = given;
      S.h = given + MHJPrime * P * v;
    } else {
      S.u = MHIntEnergy();
    }
    return;
  }
  if (x < 1) {
    // Neither two-phase nor above the dome: no state of the model.
    if (!Err()) Fail(msgPropertyNoConvergence);
    return;
  }
  Run.ErrorCode = 0;
  if (!Finite(T) || T <= 0) T = Tc();
  if (!Finite(P) || P <= 0) P = 1;
  auto F = [&](Extended TT, Extended PP, Extended& g1, Extended& g2) {
    const Extended vv = MHVolume(PP, TT);
    g1 = MHEntropy(vv, TT) - s;
    const Extended target = isU ? given + MHJPrime * PP * vv : given;
    g2 = MHEnthalpy(TT, vv, PP) - target;
  };
  Newton2(T, P, F, 0.005L, 0.05L);
  if (Err()) return;
  S.T = T;
  S.P = P;
  S.s = s;
  S.v = MHVolume(P, T);
  S.x = MHVapourMarker;
  if (isU) {
    S.u = given;
    S.h = given + MHJPrime * P * S.v;
  } else {
    S.h = given;
    S.u = MHIntEnergy();
  }
}

void StateHv(Extended cal, Extended v, bool isU) {
  const Extended given = cal;
  if (!isU && v < MHC(mh::vc)) {
    // A compressed liquid of the incompressible model: v is the saturated
    // liquid's volume at its temperature, and h above that liquid's enthalpy
    // gives the pressure (two-phase states of this v lie below it).
    StateVx(v, 0);
    if (!Err() && S.T < Tc() && given > S.h) {
      S.P = (given - S.u) / (S.v * MHJPrime);
      S.h = given;
      S.x = MHLiquidMarker;
      return;
    }
    if (Run.ErrorCode != 58) Run.ErrorCode = 0;
  }
  auto residual = [&](Extended T, Extended& x, Extended& P, Extended& vg, Extended& vf, Extended& hfg) -> Extended {
    P = MHSatPressure(T);
    if (Err()) return FailedOutput;
    vg = MHVolume(P, T);
    vf = 1 / MHSatLiquidDensity(T);
    hfg = MHVaporizationEnthalpy(P, vf, vg, T);
    const Extended xv = (v - vf) / (vg - vf);
    const Extended h = isU ? given + MHJPrime * P * v : given;
    const Extended xh = (h - (MHEnthalpy(T, vg, P) - hfg)) / hfg;
    x = (xh + xv) / 2;
    return xh - xv;
  };
  Extended x = 0, P = 0, vg = 0, vf = 0, hfg = 0;
  // Scan for a start temperature.
  Extended T0 = 0.95L * Tc();
  Extended fbest = std::fabs(residual(T0, x, P, vg, vf, hfg));
  for (int i = 0; i < 16 && !Err(); ++i) {
    const Extended T2 = T0 - 0.05L * Tc();
    const Extended f2 = std::fabs(residual(T2, x, P, vg, vf, hfg));
    if (Err() || !Finite(f2) || f2 >= fbest) break;
    T0 = T2;
    fbest = f2;
  }
  if (Run.ErrorCode != 58) Run.ErrorCode = 0;
  Extended f0 = residual(T0, x, P, vg, vf, hfg);
  Extended T1 = 1.05L * T0;
  Extended f1 = residual(T1, x, P, vg, vf, hfg);
  Extended T = T1, f = f1;
  int steps = 0;
  while (!Err() && std::fabs(f) >= 1e-5L && steps <= 50) {
    ++steps;
    if (f1 == f0) break;
    T = T1 - f1 * (T1 - T0) / (f1 - f0);
    f = residual(T, x, P, vg, vf, hfg);
    T0 = T1;
    f0 = f1;
    T1 = T;
    f1 = f;
    if (!Finite(T)) break;
  }
  if (steps > 50 || T > Tc() || x > 1 || Err() || !Finite(T) || std::fabs(f) >= 1e-5L) {
    Run.ErrorCode = 0;
    // Above the dome the state lies on the isochore v: one equation in T.
    Extended Tv = std::max<Extended>(T > 0 && Finite(T) ? T : Tc(), 0.5L * Tc());
    MHSecantSolve(Tv, isU ? &IsochoreEnergyResidual : &IsochoreEnthalpyResidual, 1e-5L, given, v);
    if (Err()) return;
    S.T = Tv;
    S.v = v;
    S.P = MHPressure(v, Tv);
    S.s = MHEntropy(v, Tv);
    S.x = MHVapourMarker;
  } else {
    const Extended sg = MHEntropy(vg, T);
    S.T = T;
    S.P = P;
    S.v = v;
    S.x = x;
    S.s = (1 - x) * (sg - hfg / T) + x * sg;
  }
  if (isU) {
    S.u = given;
    S.h = given + MHJPrime * S.P * v;
  } else {
    S.h = given;
    S.u = MHIntEnergy();
  }
}

}  // namespace

void MHSecantSolve(Extended& X, TMHResidual Residual, Extended RelTol, Extended Param1, Extended Param2) {
  Extended r = Residual(X, Param1, Param2);
  if (Err()) return;
  if (!Finite(r)) return Fail(msgPropertyNoConvergence);
  for (int count = 1;; ++count) {
    CheckUserBreak();
    if (Err()) return;
    const Extended X0 = X, r0 = r;
    X = X0 + std::max(RelTol * X0, RelTol);
    r = Residual(X, Param1, Param2);
    if (Err()) return;
    const Extended slope = (r - r0) / (X - X0);
    if (std::fabs(slope) < 1e-10L || !Finite(slope)) return Fail(msgPropertyNoConvergence);
    Extended d = 2 * r0 / slope;
    for (int j = 0; j < 11; ++j) {
      CheckUserBreak();
      if (Run.ErrorCode == 58) return;
      d /= 2;
      X = X0 - d;
      Run.ErrorCode = 0;
      r = Residual(X, Param1, Param2);
      if (std::fabs(r) < std::fabs(r0) && Run.ErrorCode <= 0) break;
    }
    if (!Finite(X) || !Finite(r)) return Fail(msgPropertyNoConvergence);
    if (std::fabs(d / X) < RelTol || std::fabs(d) < 1e-6L || Err()) return;
    if (count + 1 > 50) return Fail(msgPropertyNoConvergence);
  }
}

void MHSatTemperatures(Extended P, Extended& TBubble, Extended& TDew) {
  Extended T = 0.8L * Tc();
  MHSecantSolve(T, &SatPressureResidual, 1e-5L, P, 0);
  TBubble = T;
  if (MH.Blend && !Err()) MHSecantSolve(T, &DewPressureResidual, 1e-5L, P, 0);
  TDew = T;
}

void MHSolveState(int32_t FluidIndex, uint8_t CheckOnly, uint8_t Blend, Extended MolarMass, Extended PMax,
                  int32_t ArgCount, int32_t Want, int32_t Kind1, int32_t Kind2, Extended Value1,
                  Extended Value2) {
  auto& last = Workspace.RefrigerantLastState;
  if (ArgCount != 2) {
    Run.ErrorCode = Kind1 == 0 ? msgBadPropertyIndicator : msgTwoIndependentsNeeded;
    Run.PendingHelpContext = 129;
    return;
  }
  if (Kind1 == Kind2) return Fail(msgIdenticalIndependents);
  if (Want == Kind1 || Want == Kind2) {
    Run.PendingHelpContext = 129;
    return Fail(msgDependentIsIndependent);
  }
  if (CheckOnly) return;
  int32_t a = Kind1, b = Kind2;
  Extended Va = Value1, Vb = Value2;
  if (b < a) {
    S.Scratch = Va;
    std::swap(a, b);
    Va = Vb;
    Vb = S.Scratch;
  }
  MH.Blend = Blend != 0;
  MH.FluidIndex = FluidIndex;

  if (Want >= 9) {
    // Transport path: T (R) and P (psia) as given.
    S.T = Va;
    S.P = Vb;
    const Extended v = MHVolume(Vb, Va);
    last.fill(BlankValue);
    last[6] = v;
    last[8] = Va < Tc() ? MHSatPressure(Va) : 9.99E99L;
    MH.LastCode = -99;
    return;
  }
  if (a < 1 || a > 7 || b < 1 || b > 7) return Fail(msgBadPropertyIndicator);

  if (MH.LastCode == MH.FluidCode && std::fabs(Va - last[a]) < 1e-9L && std::fabs(Vb - last[b]) < 1e-9L &&
      !(a == 1 && b == 2) && !(last[7] < 0))
    return;

  const Extended UserA = Va, UserB = Vb;
  MHToEng(a, Va, MolarMass);
  MHToEng(b, Vb, MolarMass);
  if (Err()) return;
  S.x = 0;

  switch (a * 10 + b) {
    case 12: MH.Blend ? StateTPBlend(Va, Vb) : StateTP(Va, Vb); break;
    case 13: StateTh(Va, Vb); break;
    case 14: StateTu(Va, Vb); break;
    case 15: StateTs(Va, Vb); break;
    case 16: StateTv(Va, Vb); break;
    case 17: StateTx(Va, Vb); break;
    case 23: MH.Blend ? StatePhBlend(Va, Vb) : StatePh(Va, Vb); break;
    case 24: StatePu(Va, Vb); break;
    case 25: StatePs(Va, Vb); break;
    case 26: StatePv(Va, Vb); break;
    case 27: StatePx(Va, Vb); break;
    case 34: return Fail(msgPropertyPairUnavailable);
    case 35: StateHs(Va, Vb, false); break;
    case 36: StateHv(Va, Vb, false); break;
    case 37: StateHx(Va, Vb); break;
    case 45: StateHs(Va, Vb, true); break;
    case 46: StateHv(Va, Vb, true); break;
    case 47: StateUx(Va, Vb); break;
    case 56: StateSv(Va, Vb); break;
    case 57: StateSx(Va, Vb); break;
    case 67: StateVx(Va, Vb); break;
    default: return Fail(msgBadPropertyIndicator);
  }

  // No value of a failed or runaway iteration leaves the solver.
  if (!Err()) {
    for (Extended q : {S.T, S.P, S.h, S.u, S.s, S.v, S.x})
      if (!Finite(q)) Run.ErrorCode = msgPropertyNoConvergence;
  }
  if (Run.ErrorCode == msgPropertyNoConvergence && a * 10 + b != 23) {
    Run.ErrorCode = msgPropertyNoConvergenceInputs;
    // The message names the inputs as the user gave them.
    const char* letters = "TPhusvx";
    SetMessageParam(1, std::string(1, letters[a - 1]));
    SetMessageParam(2, NumberWithUnits(a, UserA));
    SetMessageParam(3, std::string(1, letters[b - 1]));
    SetMessageParam(4, NumberWithUnits(b, UserB));
  }
  if (Err()) return;

  const Extended Ppsia = S.P;
  MHFromEng(1, S.T, MolarMass);
  if (PMax > 0 && Ppsia > PMax && Settings.Preferences.DisplayWarningsPref) {
    SetMessageParam(1, "0 to " + FormatNumber(PMax, MakeFormat(fkAutomatic, 4)) + " [psia]");
    AddWarning(MessageText(msgPressureOutOfRange), false);
  }
  MHFromEng(2, S.P, MolarMass);
  MHFromEng(3, S.h, MolarMass);
  MHFromEng(4, S.u, MolarMass);
  MHFromEng(5, S.s, MolarMass);
  MHFromEng(6, S.v, MolarMass);
  last[1] = S.T;
  last[2] = S.P;
  last[3] = S.h;
  last[4] = S.u;
  last[5] = S.s;
  last[6] = S.v;
  last[7] = S.x;
  MH.LastCode = MH.FluidCode;
  if (S.x == MHLiquidMarker && Run.ErrorCode <= 0 && !CheckOnly) AddSubcooledWarning("");
}

}  // namespace kov
