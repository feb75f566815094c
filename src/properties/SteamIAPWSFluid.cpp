#include "properties/SteamIAPWSFluid.h"

#include <cmath>
#include <memory>

#include "core/CheckedMath.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/FluidFactory.h"

namespace kov {

namespace {

constexpr int32_t SteamIAPWSIndex = 56;
// Specific gas constant of the heat capacities and transport, kJ/(kg K)
// (CONST Rw of the data file; this value when the file has none).
constexpr Extended DefaultRw = 0.46151805L;

}  // namespace

TSteamIAPWSFluid::TSteamIAPWSFluid(int32_t FluidIndexArg) : THelmholtzFluid(FluidIndexArg, "Steam_IAPWS.txt") {
  SetReferenceState();
}

Extended TSteamIAPWSFluid::T_satAnc(Extended P, Extended X) {
  if (!DataOK) return FailedOutput;
  const TAncillary& a = Data->PSat;
  const Extended lnP = std::log(P / Pc);
  const Extended y = 2.302585L * lnP + 7.1226152L;
  Extended x = 0.57602L + 0.042887L * y + 0.00368L * y * y + 0.0003837L * y * y * y + 0.00003L * y * y * y * y;
  if (x < 0.422L) x = 0.422L;
  if (x > 0.9996L) x = 0.9996L;
  constexpr Extended HighestX = 0.999999L;
  for (int evaluations = 1;; ++evaluations) {
    // S(theta) and S'(theta) of ln(p/pc) = S/x, theta = 1 - x.
    const Extended theta = 1 - x;
    Extended S = 0, dS = 0;
    for (size_t k = 0; k < a.A.size(); ++k) {
      S += a.A[k] * AncillaryPower(theta, a.T[k]);
      dS += a.A[k] * a.T[k] * AncillaryPower(theta, a.T[k] - 1);
    }
    const Extended lnp = S / x;
    // To the rounding of the pressure: the saturation temperature of a
    // pressure gives that pressure back, so that a vapour or liquid a few
    // parts in 1E6 off the saturation line stays on its own side of it.
    // The Newton steps converge quadratically: one or two more than a
    // looser test needs.
    if (std::fabs(lnp - lnP) < 1E-12L) break;
    if (evaluations >= 201) {
      SetMessageParam(1, "P");
      Extended Pu = P;
      ConvertOutputFromSI(2, Pu);
      SetMessageParam(2, FormatNumber(Pu, Settings.MessageNumberFormat) + " " + UnitTextOfQuantity(2));
      SetMessageParam(3, "x");
      SetMessageParam(4, FormatNumber(X, Settings.MessageNumberFormat));
      Run.ErrorCode = msgPropertyNoConvergenceInputs;
      x = 1;
      break;
    }
    const Extended dlnp = -(S / x + dS) / x;  // (dp/dx)/p
    const Extended inv = 1 / x + (lnP - lnp) / (-x * x * dlnp);
    Extended next = 1 / inv;
    if (next >= 1) {
      // Within 8E-6 of the critical pressure: the highest temperature the
      // steps may take is the answer.
      if (x == HighestX) break;
      next = HighestX;
    }
    // Steps at the rounding of x: as near as the equation's terms come.
    const bool settled = std::fabs(next - x) <= 1E-15L * x;
    x = next;
    if (settled) break;
  }
  return x * Tc;
}

// The heat capacities are the shared layer's; the compiler's probe of them
// checks the arguments here as for the state functions.
Extended TSteamIAPWSFluid::SpecHeat(Extended* Args) {
  if (ProbeOnly) {
    SolveState(ArgCount, DerivedNeed(), ArgKind[1], ArgKind[2], Args[0], Args[1]);
    return 1;
  }
  return THelmholtzFluid::SpecHeat(Args);
}

Extended TSteamIAPWSFluid::Cv(Extended* Args) {
  const Extended cv = THelmholtzFluid::Cv(Args);
  return ProbeOnly && Run.ErrorCode <= 0 ? 1 : cv;
}

Extended TSteamIAPWSFluid::SurfaceTension(Extended* Args) {
  if (NoData()) return FailedOutput;
  if (ArgCount != 1 || ArgKind[1] != 1) {
    SetMessageParam(1, "SurfaceTension");
    Run.ErrorCode = msgTemperatureOnlyArgument;
    return FailedOutput;
  }
  if (ProbeOnly) return FailedOutput;
  Extended T = Args[0];
  ConvertInputToSI(1, T);
  if (OutsideRange(T, TMin, Tc)) {
    SetMessageParam(1, "273.15 K < T < 647.09 K");
    SetMessageParam(2, FormatAutomaticDigits(T, 3) + " K");
    SetMessageParam(3, "");
    Run.ErrorCode = msgTemperatureOutOfRange;
    if (HelpContext > 0) Run.PendingHelpContext = HelpContext;
    return FailedOutput;
  }
  const Extended t = (0.999686L - T / 647.27L) / 0.999686L;
  Extended sigma = 0.2358L * PowerOf(t, 1.256L) * (1 - 0.625L * t);
  ConvertOutputFromSI(qcSurfaceTension, sigma);
  return sigma;
}

Extended TSteamIAPWSFluid::Transport(Extended* Args, bool Conductivity) {
  if (NoData() || ProbeOnly) return FailedOutput;
  const char* name = Conductivity ? "Conductivity" : "Viscosity";
  Extended T, rho, P;
  if (!TransportState(name, Args, T, rho, P)) {
    if (Run.ErrorCode == msgTwoPhaseProperty) Run.PendingHelpContext = Conductivity ? 130 : 144;
    return FailedOutput;
  }
  if (MolarBasis()) rho *= Mw;
  if (P > 10000000) {
    SetMessageParam(1, "P <= 10000 MPa");
    Run.ErrorCode = msgPressureOutOfRange;
    return FailedOutput;
  }
  const Extended tau = Tc / T, delta = rho * vc;
  Extended r[6];
  EvalPhiRFlags(HelmholtzFlag(hoD) | HelmholtzFlag(hoDD) | HelmholtzFlag(hoDT), r, tau, delta);
  const Extended Rw = Data->Constant("Rw", DefaultRw);
  const Extended kappa = 1000 / (rho * Rw * T * (1 + 2 * delta * r[hoD] + delta * delta * r[hoDD]));  // 1/MPa
  const Extended dpdT = rho * Rw * (1 + delta * r[hoD] - delta * tau * r[hoDT]) / 1000;  // MPa/K
  const Extended Tb = T / 647.226L, rb = rho / 317.763L;
  const Extended chi = rb * rb * kappa * 22.115L;
  const Extended dpdTb = dpdT * 647.226L / 22.115L;
  const std::vector<Extended>& H = Data->Array("H");
  const std::vector<Extended>& Hij = Data->Array("HIJ");
  const std::vector<Extended>& Lij = Data->Array("LIJ");
  if (H.size() != 4 || Hij.size() != 42 || Lij.size() != 30) {
    SetMessageParam(1, name);
    Run.ErrorCode = msgDataNotAvailable;
    return FailedOutput;
  }
  Extended den = 0;
  for (int i = 0; i < 4; ++i) den += H[i] * IntegerPower(-i, Tb);
  const Extended mu0 = std::sqrt(Tb) / den;
  Extended sum = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 7; ++j) sum += Hij[i * 7 + j] * IntegerPower(i, 1 / Tb - 1) * IntegerPower(j, rb - 1);
  const Extended mu1 = std::exp(rb * sum);
  Extended mu = mu0 * mu1;
  if (Tb >= 0.997L && Tb <= 1.0082L && rb - 1 >= -0.245L && rb - 1 <= 0.29L && chi >= 21.93L)
    mu *= 0.922L * std::pow(chi, 0.0263L);
  if (!Conductivity) return TransportResult(slotViscosity, mu * 55.071E-6L);
  const Extended l0 = std::sqrt(Tb) / (1 + 6.978267L / Tb + 2.599096L / (Tb * Tb) - 0.998254L / (Tb * Tb * Tb));
  sum = 0;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 6; ++j) sum += Lij[i * 6 + j] * IntegerPower(i, 1 / Tb - 1) * IntegerPower(j, rb - 1);
  const Extended l1 = std::exp(rb * sum);
  Extended lambda = l0 * l1;
  if (rb < 3) {
    const Extended ex = -18.66L * (Tb - 1) * (Tb - 1) - std::pow(rb - 1, 4);
    if (ex >= -600) {
      const Extended d = std::max(dpdTb, Extended(0));
      lambda += (0.0013848L / (mu0 * mu1)) * (Tb / rb) * (Tb / rb) * d * d * std::pow(std::fabs(chi), 0.4678L) *
                std::sqrt(rb) * std::exp(ex);
    }
  }
  return TransportResult(slotConductivity, lambda * 0.4945L);
}

Extended TSteamIAPWSFluid::Viscosity(Extended* Args) { return Transport(Args, false); }
Extended TSteamIAPWSFluid::Conductivity(Extended* Args) { return Transport(Args, true); }

void RegisterHelmholtzFluids() {
  RegisterFluidType(SteamIAPWSIndex,
                    [](int32_t index) -> std::unique_ptr<TFluid> { return std::make_unique<TSteamIAPWSFluid>(index); });
}

}  // namespace kov
