// The water slots whose values are not part of the solved state: cp, cv,
// speed of sound, expansion coefficient and fugacity as difference quotients
// over nearby states of the state's own phase (taken in the user's units, so
// the results are per user unit; cv and dP/drho of the fluid over the
// fundamental equation at the state's own density), the 1985 correlations of viscosity and thermal conductivity (without
// their critical enhancement; ice has a linear conductivity) and the surface
// tension B tau^1.256 (1 - 0.625 tau).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/CheckedMath.h"
#include "core/Numbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "properties/SaturatedEndVolume.h"
#include "properties/SidedDifference.h"
#include "properties/SteamCore.h"
#include "properties/SteamNBS.h"

namespace kov {

namespace {

using TLastState = std::array<Extended, 12>;

bool Molar() { return Settings.UnitSystem.Basis == 1; }
bool EnglishUnits() { return Settings.UnitSystem.System == 1; }

// A quality as the messages write it (automatic format, 4 digits).
std::string QualityText(Extended X) { return FormatAutomaticDigits(X, 4); }

bool TwoPhase(Extended X) { return X > 0.001L && X < 0.999L; }

// True, with message 214 set for property What (help topic Help; 0: none),
// when the quality X is inside the dome, where What has no value.
bool RejectTwoPhase(Extended X, const char* What, int32_t Help) {
  if (!TwoPhase(X)) return false;
  SetMessageParam(1, What);
  SetMessageParam(2, QualityText(X));
  if (Help > 0) Run.PendingHelpContext = Help;
  Run.ErrorCode = msgTwoPhaseProperty;
  return true;
}

// The call's arguments and kinds, put back after the auxiliary solves.
struct TSavedArgs {
  TSavedArgs(TFluid& F, Extended* Args) : Fluid(F), Values(Args) {
    Count = F.ArgCount;
    for (int k = 0; k < 4; ++k) Kinds[k] = F.ArgKind[k];
    for (int k = 0; k < 3; ++k) Saved[k] = Args[k];
  }
  void Restore() {
    Fluid.ArgCount = Count;
    for (int k = 0; k < 4; ++k) Fluid.ArgKind[k] = Kinds[k];
    for (int k = 0; k < 3; ++k) Values[k] = Saved[k];
  }
  // The arguments become (Kind1 = A, Kind2 = B).
  void Set(int32_t Kind1, Extended A, int32_t Kind2, Extended B) {
    Fluid.ArgCount = 2;
    Fluid.ArgKind[1] = Kind1;
    Fluid.ArgKind[2] = Kind2;
    Fluid.ArgKind[3] = 0;
    Values[0] = A;
    Values[1] = B;
  }
  TFluid& Fluid;
  Extended* Values;
  int32_t Count = 0;
  int32_t Kinds[4] = {0, 0, 0, 0};
  Extended Saved[3] = {0, 0, 0};
};

// A temperature in the user's units in K.
Extended Kelvin(Extended T) {
  ConvertInputToSI(qcTemperature, T);
  return T;
}

// The viscosity coefficients H(i, j), i = 0..5, j = 0..6.
constexpr Extended ViscosityH[6][7] = {
    {0.5132047L, 0.2151778L, -0.2818107L, 0.1778064L, -0.0417661L, 0, 0},
    {0.3205656L, 0.7317883L, -1.070786L, 0.460504L, 0, -0.01578386L, 0},
    {0, 1.241044L, -1.263184L, 0.2340379L, 0, 0, 0},
    {0, 1.476783L, 0, -0.4924179L, 0.1600435L, 0, -0.003629481L},
    {-0.7782567L, 0, 0, 0, 0, 0, 0},
    {0.1885447L, 0, 0, 0, 0, 0, 0}};
// The conductivity coefficients L(i, j), i = 0..4, j = 0..5.
constexpr Extended ConductivityL[5][6] = {
    {1.3293046L, -0.40452437L, 0.2440949L, 0.018660751L, -0.12961068L, 0.044809953L},
    {1.7018363L, -2.2156845L, 1.6511057L, -0.76736002L, 0.37283344L, -0.1120316L},
    {5.2246158L, -10.124111L, 4.9874687L, -0.27297694L, -0.43083393L, 0.13333849L},
    {8.7127675L, -9.5000611L, 4.3786606L, -0.91783782L, 0, 0},
    {-1.8525999L, 0.9340469L, 0, 0, 0, 0}};

// Temperature (F), reduced temperature and specific volume (ft^3/lb) of the
// solved state, for the transport correlations.
struct TTransportState {
  Extended TF = 0, Tr = 0, v = 0;
};

// The volume, in the user's units, at which the transport correlations are
// evaluated: the state's, or at either end of the two-phase range that
// saturated phase's own (SaturatedEndVolume).
Extended TransportVolume(uint8_t IceMode) {
  return SaturatedEndVolume(Workspace.SteamLastState, [&](Extended T, int x) {
    TSteamNBS::SolveState(0, IceMode, 2, qcVolume, qcTemperature, qcQuality, T, x);
  });
}

TTransportState TransportState(uint8_t IceMode) {
  const auto& last = Workspace.SteamLastState;
  TTransportState s;
  s.TF = last[1];
  ConvertInputToEng(-qcTemperature, s.TF, SteamMolarMass);
  s.v = TransportVolume(IceMode);
  ConvertInputToEng(qcVolume, s.v, SteamMolarMass);
  // The pressure is not used, but a negative one is reported.
  Extended p = last[2];
  const Extended x = last[7];
  if (x >= 0 && x <= 0.001L) p += 0.0001L;
  if (x >= 0.999L && x <= 1) p -= 0.0001L;
  ConvertInputToEng(qcPressure, p, SteamMolarMass);
  s.Tr = ((s.TF - 32) / 1.8L + 273.15L) / 647.27L;
  return s;
}

// The form the 1985 viscosity and conductivity of water share, reduced: the
// dilute-gas part sqrt(Tr) / (1 + D1/Tr + D2/Tr^2 - D3/Tr^3) times
// exp(rho sum L[i][j] (1/Tr - 1)^i (rho - 1)^j), rho the reduced density.
// Both reduce the density by the same 317.763 kg/m^3 (19.8369 lb/ft^3), as
// the 1985 formulations publish it: reduced by 321.96 kg/m^3 instead, the
// conductivity of liquid water at 300 K comes out 2 % low (0.598 W/m-K
// against 0.610).
template <int I, int J>
Extended Correlation1985(const TTransportState& st, Extended D1, Extended D2, Extended D3, const Extended (&L)[I][J]) {
  const Extended rho = (1 / st.v) / 19.83687916697879991L;
  const Extended tr = st.Tr;
  const Extended dilute = std::sqrt(tr) / (1 + D1 / tr + D2 / (tr * tr) - D3 / (tr * tr * tr));
  Extended sum = 0;
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      if (L[i][j] != 0) sum += L[i][j] * IntegerPower(i, 1 / tr - 1) * IntegerPower(j, rho - 1);
  return dilute * ExpOf(rho * sum);
}

// A computed value that is not a finite number (an input far outside any
// physical state) leaves as -999 with the note that the data are not
// available there.
Extended FiniteOrFailed(Extended X, const char* What, Extended Failed = FailedOutput) {
  if (std::isfinite(X)) return X;
  if (Run.ErrorCode <= 0) {
    SetMessageParam(1, What);
    Run.ErrorCode = msgDataNotAvailableHere;
  }
  return Failed;
}

}  // namespace

// Whether the solved state lies on the ice side: ice below the melting
// temperature, and saturated ice at it (for the Ice object).
static bool SolvedStateIsIce(uint8_t IceMode) {
  const auto& last = Workspace.SteamLastState;
  const Extended T = Kelvin(last[1]);
  const Extended x = last[7];
  const bool condensed = x == -100 || (x >= 0 && x <= 0.001L);
  if (!condensed) return false;
  if (T < SteamTMelt - 1E-7L) return true;
  return IceMode == 1 && std::fabs(T - SteamTMelt) <= 1E-6L && x >= 0;
}

// ---- Transport properties and surface tension ---------------------------------------

bool TSteamNBS::TransportStateSolved(Extended* Args, const char* What, int32_t Help) {
  if (ProbeOnly) return false;
  SolveForDerived(Args, 0);
  if (Run.ErrorCode > 0) return false;
  return !RejectTwoPhase(Workspace.SteamLastState[7], What, Help);
}

Extended TSteamNBS::Viscosity(Extended* Args) {
  if (!TransportStateSolved(Args, "Viscosity", 144)) return FailedOutput;
  const TTransportState st = TransportState(IceMode);
  Extended mu = Correlation1985(st, 0.978197L, 0.579829L, 0.202354L, ViscosityH) * 0.13322721249L;  // lb/ft-hr
  ConvertOutputFromEng(-qcViscosity, mu, SteamMolarMass);
  if (SolvedStateIsIce(IceMode) && Run.ErrorCode <= 0) {
    SetMessageParam(1, "Viscosity");
    Run.ErrorCode = msgDataNotAvailableHere;
  }
  return FiniteOrFailed(mu, "Viscosity");
}

Extended TSteamNBS::Conductivity(Extended* Args) {
  if (!TransportStateSolved(Args, "Conductivity", 0)) return FailedOutput;
  const TTransportState st = TransportState(IceMode);
  Extended k;
  if (!SolvedStateIsIce(IceMode)) {
    k = Correlation1985(st, 6.978267L, 2.599096L, 0.998254L, ConductivityL) * 0.285717155L;  // Btu/hr-ft-F
  } else {
    const Extended tC = (st.TF - 32) / 1.8L;
    k = 2.09L * (1 - 0.0017L * tC) * 0.57779L;  // ice: W/m-K to Btu/hr-ft-F
  }
  ConvertOutputFromEng(-qcConductivity, k, SteamMolarMass);
  return FiniteOrFailed(k, "Conductivity");
}

Extended TSteamNBS::Prandtl(Extended* Args) {
  SetMessageParam(1, "Prandtl");
  if (ArgCount != 2) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgTwoIndependentVariables;
    return FailedOutput;
  }
  const Extended mu = Viscosity(Args);
  if (Run.ErrorCode > 0) {
    SetMessageParam(1, "Prandtl number");
    return FailedOutput;
  }
  Extended cp = SpecHeat(Args);
  if (Run.ErrorCode > 0) return FailedOutput;
  Extended k = Conductivity(Args);
  if (Run.ErrorCode > 0) return FailedOutput;
  if (ProbeOnly) return FailedOutput;
  if (!EnglishUnits() && Settings.UnitSystem.EnergyUnit == 1) k /= 1000;
  if (Molar()) cp /= SteamMolarMass;
  if (k == 0) return FailedOutput;
  return FiniteOrFailed(mu * cp / k, "Prandtl");
}

Extended TSteamNBS::SurfaceTension(Extended* Args) {
  if (ArgCount != 1 || ArgKind[1] != qcTemperature) {
    SetMessageParam(1, "SurfaceTension");
    Run.ErrorCode = msgTemperatureOnlyArgument;
    return FailedOutput;
  }
  if (ProbeOnly) return FailedOutput;
  const Extended T = Kelvin(Args[0]);
  if (OutsideRange(T, 273.15L, 647.1L)) {
    SetMessageParam(1, "273.15 K < T < 647.09 K");
    SetMessageParam(2, FormatAutomaticDigits(T, 3) + " K");
    SetMessageParam(3, "");
    Run.ErrorCode = msgTemperatureOutOfRange;
    return FailedOutput;
  }
  const Extended tr = T / 647.27L;
  const Extended tau = (0.999686L - tr) / 0.999686L;
  Extended sigma = 0.2358L * PowerOf(tau, 1.256L) * (1 - 0.625L * tau);  // N/m
  ConvertOutputFromSI(qcSurfaceTension, sigma);
  return sigma;
}

// ---- Difference quotients ---------------------------------------------------------------

// The phase of the state just solved, as the difference quotients compare
// it: -200 ice, -100 compressed liquid (a quality below 0.001 counts as
// liquid), +100 superheated vapour or supercritical, else the quality. A
// neighbour of another phase than the state's is never used (see
// SidedDifference.h).
static Extended SolvedPhase(uint8_t IceMode) {
  if (SolvedStateIsIce(IceMode)) return -200;
  const Extended x = Workspace.SteamLastState[7];
  return x < 0.001L ? -100 : x;
}

Extended TSteamNBS::SpecHeat(Extended* Args) {
  auto& last = Workspace.SteamLastState;
  for (int k = 1; k <= 10; ++k) last[k] = FailedOutput;  // a fresh solve
  const Extended failed = -99;
  const bool givenH = ArgKind[1] == qcEnthalpy || ArgKind[2] == qcEnthalpy;
  if (givenH) IntEnergy(Args);
  else Enthalpy(Args);
  if (Run.ErrorCode > 0) return failed;
  const Extended x = last[7];
  if (RejectTwoPhase(x, "SpecHeat", 139)) return failed;
  const TLastState saved = last;
  Extended T = last[1], P = last[2];
  // A saturated state is moved into its own single phase (a state of one
  // phase is taken where it is: moved, one at the highest pressure would
  // leave the range).
  if (x == 1) T += 0.01L;
  if (x >= 0 && x <= 0.01L) P *= 1.0001L;
  if (x >= 0.999L && x <= 1) P *= 0.999L;
  if (ProbeOnly) return failed;
  TSavedArgs args(*this, Args);
  // At the melting temperature the state is on the side the object names.
  if (std::fabs(Kelvin(T) - SteamTMelt) <= 0.001L) {
    T += IceMode == 1 ? -0.001L : 0.0015L;
    if (IceMode != 1 && x >= 0 && x <= 0.01L) {
      // The saturated liquid: 1.0001 of the saturation pressure at 0 C lies
      // below the saturation pressure of the warmer point (it rises by
      // 7E-5 of itself per millikelvin), where the state would be vapour.
      args.Set(qcTemperature, T, qcQuality, 0);
      const Extended ps = Pressure(Args);
      if (Run.ErrorCode > 0) {
        args.Restore();
        last = saved;
        return failed;
      }
      P = std::max(P, 1.0001L * ps);
    }
  }
  Extended phase = 0;
  auto enthalpy = [&](Extended t) {
    args.Set(qcTemperature, t, qcPressure, P);
    const Extended h = Enthalpy(Args);
    phase = SolvedPhase(IceMode);
    return h;
  };
  const Extended h1 = enthalpy(T);
  const Extended own = phase;
  Extended cp = failed;
  if (Run.ErrorCode <= 0) {
    const bool found = SidedDerivative(h1, 0.001L, [&](Extended dT) {
      const Extended h = enthalpy(T + dT);
      return TNeighbour{h, phase == own};
    }, cp);
    if (!found) NoUsableNeighbour("SpecHeat");
  }
  args.Restore();
  last = saved;
  if (Run.ErrorCode <= 0) PositiveHeatCapacity(cp, "SpecHeat");
  return Run.ErrorCode > 0 ? failed : FiniteOrFailed(cp, "SpecHeat", failed);
}

Extended TSteamNBS::Cv(Extended* Args) {
  SpecHeat(Args);
  // A two-phase refusal names cv; any other error keeps its own parameters
  // (a range message names the range).
  if (Run.ErrorCode == msgTwoPhaseProperty) SetMessageParam(1, "Cv");
  if (Run.ErrorCode > 0) return FailedOutput;
  return CvNumeric(Args);
}

// cv (kJ/kg-K) of the fluid at temperature T (K) and its own volume v
// (m^3/kg): du/dT of the fundamental equation at that density. The equation
// is smooth across the saturation line, so the quotient belongs to the
// state's phase however close the state lies to saturation (neighbouring
// states solved at constant volume fell into the dome or onto the saturated
// liquid there).
static Extended FluidCvAtVolume(Extended T, Extended v) {
  const Extended D = 0.001L / v;  // g/cm^3
  constexpr Extended dT = 0.01L;
  auto energy = [&](Extended t) {
    TSteamCache cache;
    Extended U = 0, H = 0, S = 0;
    SteamProps(cache, t, D, U, H, S);
    return U * SteamGasConstant * t;
  };
  return (energy(T + dT) - energy(T - dT)) / (2 * dT);
}

// The fluid state just solved: T (K), P (kPa) and its own volume v (m^3/kg);
// a saturated state is its saturated phase.
static void OwnFluidState(Extended& T, Extended& P, Extended& v) {
  const auto& last = Workspace.SteamLastState;
  T = Kelvin(last[1]);
  P = last[2];
  ConvertInputToSI(qcPressure, P);
  v = last[6];
  ConvertInputToSI(qcVolume, v);
  if (Molar()) v /= SteamMolarMass;
  const Extended x = last[7];
  if (x >= 0 && x <= 1 && T < SteamTSatMax) {
    TSteamSaturation sat;
    if (SteamSaturation(T, sat)) v = x <= 0.5L ? sat.vf : sat.vg;
  }
}

Extended TSteamNBS::CvNumeric(Extended* Args) {
  auto& last = Workspace.SteamLastState;
  const TLastState saved = last;
  Extended cv = FailedOutput;
  if (!ProbeOnly && Run.ErrorCode <= 0 && !SolvedStateIsIce(IceMode)) {
    Extended T, P, v;
    OwnFluidState(T, P, v);
    if (Run.ErrorCode <= 0) {
      cv = FluidCvAtVolume(T, v);
      if (Molar()) cv *= SteamMolarMass;
      ConvertOutputFromSI(qcEntropy, cv);
      if (Run.ErrorCode <= 0) PositiveHeatCapacity(cv, "Cv");
      cv = Run.ErrorCode > 0 ? FailedOutput : FiniteOrFailed(cv, "Cv");
    }
  } else if (!ProbeOnly && Run.ErrorCode <= 0) {
    // Ice: its own correlations, at constant pressure (the volume of ice
    // hardly changes), from neighbours that are ice.
    TSavedArgs args(*this, Args);
    const Extended u0 = last[4], T = last[1], P = last[2];
    auto energy = [&](Extended dT) {
      args.Set(qcTemperature, T + dT, qcPressure, P);
      const Extended u = IntEnergy(Args);
      return TNeighbour{u, SolvedStateIsIce(IceMode)};
    };
    Extended d = 0;
    if (SidedDerivative(u0, 0.1L, energy, d)) cv = FiniteOrFailed(d, "Cv");
    else NoUsableNeighbour("Cv");
    args.Restore();
  }
  last = saved;
  return cv;
}

Extended TSteamNBS::SoundSpeed(Extended* Args) {
  auto& last = Workspace.SteamLastState;
  const Extended cp = SpecHeat(Args);
  const Extended T0 = last[1], v = last[6], P = last[2], x = last[7];
  if (Run.ErrorCode == msgTwoPhaseProperty) SetMessageParam(1, "SoundSpeed");
  if (Run.ErrorCode > 0) return -99;
  const Extended cv = CvNumeric(Args);
  if (ProbeOnly || Run.ErrorCode > 0) return -99;
  if (cv == 0) return -99;
  if (!SolvedStateIsIce(IceMode)) {
    // The fluid: dP/drho of the fundamental equation at the state's own
    // density (pressure steps from a state next to saturation crossed it,
    // and the density a solve finds there is only as good as the solve's
    // tolerance, which a quotient over a small step magnifies).
    Extended T, P, vOwn;
    OwnFluidState(T, P, vOwn);
    TSteamCache cache;
    Extended dPdD = 0;  // MPa per g/cm^3, that is kPa per kg/m^3
    SteamDensity(cache, T, P / 1000, 0.001L / vOwn, dPdD);
    if (Run.ErrorCode > 0) return -99;
    if (!(dPdD > 0)) {
      SetMessageParam(1, "SoundSpeed");
      Run.ErrorCode = msgDataNotAvailableHere;
      return -99;
    }
    Extended c = std::sqrt(1000 * dPdD * cp / cv);  // m/s
    ConvertOutputFromSI(qcVelocity, c);
    return FiniteOrFailed(c, "SoundSpeed", -99);
  }
  // Ice: pressure steps over neighbours that are ice.
  const TLastState saved = last;
  Extended r = 0;
  {
    TSavedArgs args(*this, Args);
    Extended dP = 0.1L;
    switch (Settings.UnitSystem.PressureUnit) {
      case 1: dP = 0.001L; break;  // bar, atm
      case 2: dP = EnglishUnits() ? 0.1L : 100; break;
      case 3: dP = EnglishUnits() ? 0.1L : 0.0001L; break;
      default: break;
    }
    if (dP / P > 0.1L) dP = 0.01L * P;
    const Extended T = x == 1 ? T0 + 1 : T0;
    Extended phase = 0;
    auto volume = [&](Extended p) {
      args.Set(qcTemperature, T, qcPressure, p);
      const Extended vol = Volume(Args);
      phase = SolvedPhase(IceMode);
      return vol;
    };
    const Extended v0 = volume(P);
    const Extended own = phase;
    Extended dvdP = 0;
    if (Run.ErrorCode <= 0) {
      const bool found = SidedDerivative(v0, dP / 2, [&](Extended d) {
        const Extended vol = volume(P + d);
        return TNeighbour{vol, phase == own};
      }, dvdP);
      if (!found) NoUsableNeighbour("SoundSpeed");
    }
    // (A difference below the volume's resolution: the ideal gas's slope.)
    r = std::fabs(dvdP * dP) < 1E-12L ? -P / v : 1 / dvdP;
    args.Restore();
  }
  last = saved;
  if (Run.ErrorCode > 0) return -99;
  Extended c;
  const Extended ratio = -v * v * r * cp / cv;
  if (!EnglishUnits()) {
    c = SqrtChecked(ratio * 1000);
    switch (Settings.UnitSystem.PressureUnit) {
      case 1: c *= 10; break;
      case 2: c /= std::sqrt(1000.0L); break;
      case 3: c *= std::sqrt(1000.0L); break;
      default: break;
    }
  } else {
    const Extended atm = Settings.UnitSystem.PressureUnit == 1 ? 14.697L : 1;
    c = SqrtChecked(ratio * 144 * 32.17L * atm);
    ConvertInputToSI(qcVelocity, c);
  }
  if (Run.ErrorCode > 0) return -99;
  if (Molar()) c /= std::sqrt(SteamMolarMass);
  ConvertOutputFromSI(qcVelocity, c);
  return FiniteOrFailed(c, "SoundSpeed", -99);
}

Extended TSteamNBS::VolExpCoef(Extended* Args) {
  auto& last = Workspace.SteamLastState;
  SolveForDerived(Args, 0);
  if (Run.ErrorCode > 0) return FailedOutput;
  const TLastState saved = last;
  const Extended x = last[7];
  if (RejectTwoPhase(x, "VolExpCoef", 0)) return FailedOutput;
  Extended beta = FailedOutput;
  const Extended T = last[1];
  Extended P = last[2];
  if (x >= 0 && x <= 0.001L) P *= 1.01L;
  if (x >= 0.99L && x <= 1) P *= 0.99L;
  if (!ProbeOnly) {
    TSavedArgs args(*this, Args);
    Extended phase = 0;
    auto density = [&](Extended t) {
      args.Set(qcTemperature, t, qcPressure, P);
      const Extended vol = Volume(Args);
      phase = SolvedPhase(IceMode);
      return vol != 0 ? 1 / vol : 0;
    };
    const Extended rho1 = density(T);
    const Extended own = phase;
    Extended dRho = 0;
    if (Run.ErrorCode <= 0) {
      const bool found = SidedDerivative(rho1, 0.001L, [&](Extended dT) {
        const Extended rho = density(T + dT);
        return TNeighbour{rho, phase == own};
      }, dRho);
      if (!found) NoUsableNeighbour("VolExpCoef");
      beta = -dRho / rho1;
    }
    args.Restore();
    beta = Run.ErrorCode > 0 ? FailedOutput : FiniteOrFailed(beta, "VolExpCoef");
  }
  last = saved;
  return beta;
}

Extended TSteamNBS::Fugacity(Extended* Args) {
  auto& last = Workspace.SteamLastState;
  SolveForDerived(Args, 0);
  if (Run.ErrorCode > 0) return FailedOutput;
  if (ProbeOnly) return 1;
  const Extended T = last[1], h = last[3], s = last[5];
  // The state of reference is nearly an ideal gas: 0.001 kPa, or a tenth of
  // the saturation (sublimation) pressure where that lies lower (below about
  // 171 K 0.001 kPa is an ice's pressure, and the fugacity came back as the
  // reference pressure itself).
  Extended P0 = 0.001L;
  const Extended TK = Kelvin(T);
  if (TK < SteamTCrit) P0 = std::min(P0, 100 * SteamPsat(TK));
  ConvertOutputFromSI(qcPressure, P0);
  SolveState(0, IceMode, 2, qcIntEnergy, qcTemperature, qcPressure, T, P0);
  if (Run.ErrorCode > 0 || !(last[7] > 1)) {
    // (Far colder than the ice correlations' range no vapour state of
    // reference is found.)
    SetMessageParam(1, "T >= " + FormatAutomaticDigits(SteamIceLowest, 5) + " K");
    SetMessageParam(2, FormatAutomaticDigits(TK, 4) + " K");
    SetMessageParam(3, "");
    Run.ErrorCode = msgTemperatureOutOfRange;
    return FailedOutput;
  }
  const Extended h0 = last[3], s0 = last[5];
  // The exponent in one consistent set of units: the differences taken back
  // to kJ and kelvin (per kg or per kmol), R per unit of that basis. (In
  // English units the factors of h, 2.326, and of s, 4.18689, are not one
  // set with the Rankine scale: the fugacity came out 5E-6 off its value in
  // SI.)
  Extended R = 8.3144L;  // kJ/kmol-K
  if (!Molar()) R /= SteamMolarMass;
  Extended tAbs = T, dh = h - h0, ds = s - s0;
  ConvertInputToSI(qcTemperature, tAbs);
  ConvertInputToSI(qcEnthalpy, dh);
  ConvertInputToSI(qcEntropy, ds);
  const Extended f = P0 * ExpOf((dh / tAbs - ds) / R);
  return FiniteOrFailed(f, "Fugacity");
}

}  // namespace kov
