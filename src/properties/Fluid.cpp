#include "properties/Fluid.h"

#include <algorithm>

#include "core/Problems.h"
#include "core/RunState.h"

namespace kov {

namespace {

// The names the slots' messages use, by slot number.
const char* const SlotNames[LastExtensionSlot + 1] = {
    "",                          // 0 Done
    "isIdealGas",                // 1
    "MolarMass",                 // 2
    "T_crit",                    // 3
    "P_crit",                    // 4
    "v_crit",                    // 5
    "Dipole",                    // 6
    "Temperature",               // 7
    "Pressure",                  // 8
    "Enthalpy",                  // 9
    "IntEnergy",                 // 10
    "Entropy",                   // 11
    "Volume",                    // 12
    "Quality",                   // 13
    "SpecHeat",                  // 14
    "Cv",                        // 15
    "Viscosity",                 // 16
    "Conductivity",              // 17
    "Wetbulb",                   // 18
    "DewPoint",                  // 19
    "HumRat",                    // 20
    "RelHum",                    // 21
    "Prandtl",                   // 22
    "SoundSpeed",                // 23
    "Surface tension",           // 24
    "VolExpCoef",                // 25
    "",                          // 26 PlotLine
    "AcentricFactor",            // 27
    "Fugacity",                  // 28
    "T_triple",                  // 29
    "T_sat",                     // 30
    "P_sat",                     // 31
    "Enthalpy_Fusion",           // 32
    "Lennard Jones potentials",  // 33
    "Lennard Jones potentials",  // 34
    "Phi0",                      // 35
    "PhiR",                      // 36
    "PhiR_delta",                // 37
    "Phi0_tau",                  // 38
    "PhiR_tau",                  // 39
    "P_satAnc",                  // 40
    "P_bubble",                  // 41
    "P_dew",                     // 42
    "T_satAnc",                  // 43
    "rho_satLiq",                // 44
    "rho_satVap",                // 45
    "CvNumeric",                 // 46
};

}  // namespace

const char* FluidSlotName(int32_t Slot) {
  return Slot >= 0 && Slot <= LastExtensionSlot ? SlotNames[Slot] : "";
}

TFluid::TFluid() {
  FluidIndex = 0;
  FluidNameRef = 0;
}

TFluid::~TFluid() = default;

Extended TFluid::Unsupported(int Message, const char* What) {
  if (ProbeOnly == 0 && Run.ErrorCode <= 0) {
    if (What && *What) SetMessageParam(1, What);
    Run.ErrorCode = Message;
  }
  return FailedOutput;
}

Extended TFluid::isIdealGas() { return 1; }
Extended TFluid::MolarMass() { return Unsupported(msgNoFluidName, nullptr); }
Extended TFluid::T_crit() { return Unsupported(msgDataNotAvailable, SlotNames[slotTCrit]); }
Extended TFluid::P_crit() { return Unsupported(msgDataNotAvailable, SlotNames[slotPCrit]); }
Extended TFluid::v_crit() { return Unsupported(msgDataNotAvailable, SlotNames[slotVCrit]); }
Extended TFluid::Dipole() { return Unsupported(msgDataNotAvailable, SlotNames[slotDipole]); }

Extended TFluid::Temperature(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotTemperature]); }
Extended TFluid::Pressure(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotPressure]); }
Extended TFluid::Enthalpy(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotEnthalpy]); }
Extended TFluid::IntEnergy(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotIntEnergy]); }
Extended TFluid::Entropy(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotEntropy]); }
Extended TFluid::Volume(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotVolume]); }
Extended TFluid::Quality(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotQuality]); }
Extended TFluid::SpecHeat(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotSpecHeat]); }
Extended TFluid::Cv(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotCv]); }
Extended TFluid::Viscosity(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotViscosity]); }
Extended TFluid::Conductivity(Extended*) {
  return Unsupported(msgDataNotAvailable, SlotNames[slotConductivity]);
}
Extended TFluid::WetBulb(Extended*) { return Unsupported(msgNotApplicable, SlotNames[slotWetBulb]); }
Extended TFluid::DewPoint(Extended*) { return Unsupported(msgNotApplicable, SlotNames[slotDewPoint]); }
Extended TFluid::HumRat(Extended*) { return Unsupported(msgNotApplicable, SlotNames[slotHumRat]); }
Extended TFluid::RelHum(Extended*) { return Unsupported(msgNotApplicable, SlotNames[slotRelHum]); }
Extended TFluid::Prandtl(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotPrandtl]); }
Extended TFluid::SoundSpeed(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotSoundSpeed]); }
Extended TFluid::SurfaceTension(Extended*) {
  return Unsupported(msgDataNotAvailable, SlotNames[slotSurfaceTension]);
}
Extended TFluid::VolExpCoef(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotVolExpCoef]); }

void TFluid::PlotLine(int32_t, int32_t&, Extended* Values, int32_t& NPoints,
                      std::vector<Extended>& XPoints, std::vector<Extended>& YPoints) {
  if (Values) std::fill(Values, Values + 10, Extended(0));
  NPoints = 0;
  XPoints.clear();
  YPoints.clear();
}

Extended TFluid::AcentricFactor() { return Unsupported(msgDataNotAvailable, SlotNames[slotAcentricFactor]); }
Extended TFluid::Fugacity(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotFugacity]); }
Extended TFluid::T_triple() { return Unsupported(msgDataNotAvailable, SlotNames[slotTTriple]); }
Extended TFluid::T_sat(Extended*) { return Unsupported(msgNotApplicable, SlotNames[slotTSat]); }
Extended TFluid::P_sat(Extended*) { return Unsupported(msgNotApplicable, SlotNames[slotPSat]); }
Extended TFluid::Enthalpy_fusion() { return Unsupported(msgDataNotAvailable, SlotNames[slotEnthalpyFusion]); }
Extended TFluid::ek_LJ() { return Unsupported(msgDataNotAvailable, SlotNames[slotEkLJ]); }
Extended TFluid::sigma_LJ() { return Unsupported(msgDataNotAvailable, SlotNames[slotSigmaLJ]); }

Extended TFluid::Phi0(Extended, Extended) { return Unsupported(msgDataNotAvailable, SlotNames[slotPhi0]); }
Extended TFluid::PhiR(Extended, Extended) { return Unsupported(msgDataNotAvailable, SlotNames[slotPhiR]); }
Extended TFluid::PhiR_delta(Extended, Extended) {
  return Unsupported(msgDataNotAvailable, SlotNames[slotPhiRDelta]);
}
Extended TFluid::Phi0_tau(Extended, Extended) { return Unsupported(msgDataNotAvailable, SlotNames[slotPhi0Tau]); }
Extended TFluid::PhiR_tau(Extended, Extended) { return Unsupported(msgDataNotAvailable, SlotNames[slotPhiRTau]); }
Extended TFluid::P_satAnc(Extended, Extended) { return Unsupported(msgDataNotAvailable, SlotNames[slotPSatAnc]); }
Extended TFluid::P_bubble(Extended T) { return P_satAnc(T, 0); }
Extended TFluid::P_dew(Extended T) { return P_satAnc(T, 1); }
Extended TFluid::T_satAnc(Extended, Extended) { return Unsupported(msgDataNotAvailable, SlotNames[slotTSatAnc]); }
Extended TFluid::rho_satLiq(Extended) { return Unsupported(msgDataNotAvailable, SlotNames[slotRhoSatLiq]); }
Extended TFluid::rho_satVap(Extended) { return Unsupported(msgDataNotAvailable, SlotNames[slotRhoSatVap]); }
Extended TFluid::CvNumeric(Extended*) { return Unsupported(msgDataNotAvailable, SlotNames[slotCvNumeric]); }

Extended CallFluidSlot(TFluid& F, int32_t Slot, Extended* Args) {
  Extended none[3] = {0, 0, 0};
  Extended* a = Args ? Args : none;
#define KOV_CALL_CONSTANT_SLOT(Slot, Name) \
  case Slot: return F.Name();
#define KOV_CALL_STATE_SLOT(Slot, Name) \
  case Slot: return F.Name(a);
#define KOV_CALL_SLOTS(Group) Group(KOV_CALL_CONSTANT_SLOT, KOV_CALL_STATE_SLOT)
  switch (Slot) {
    KOV_CALL_SLOTS(KOV_KIND_SLOTS)
    KOV_CALL_SLOTS(KOV_SUBSTANCE_SLOTS)
    KOV_CALL_SLOTS(KOV_TRANSPORT_SLOTS)
    KOV_CALL_SLOTS(KOV_SATURATION_SLOTS)
    KOV_CALL_SLOTS(KOV_PSYCHROMETRIC_SLOTS)
#undef KOV_CALL_SLOTS
#undef KOV_CALL_STATE_SLOT
#undef KOV_CALL_CONSTANT_SLOT
    case slotPhi0: return F.Phi0(a[0], a[1]);
    case slotPhiR: return F.PhiR(a[0], a[1]);
    case slotPhiRDelta: return F.PhiR_delta(a[0], a[1]);
    case slotPhi0Tau: return F.Phi0_tau(a[0], a[1]);
    case slotPhiRTau: return F.PhiR_tau(a[0], a[1]);
    case slotPSatAnc: return F.P_satAnc(a[0], a[1]);
    case slotPBubble: return F.P_bubble(a[0]);
    case slotPDew: return F.P_dew(a[0]);
    case slotTSatAnc: return F.T_satAnc(a[0], a[1]);
    case slotRhoSatLiq: return F.rho_satLiq(a[0]);
    case slotRhoSatVap: return F.rho_satVap(a[0]);
    case slotCvNumeric: return F.CvNumeric(a);
    default: return FailedOutput;
  }
}

void DescribePropertyCall(const TFluid* F, TPropertyCallShape& Shape) {
  Shape = TPropertyCallShape{};
  if (!F) return;
  Shape.Opcode = F->Opcode;
  Shape.ArgCount = F->ArgCount;
  for (int k = 0; k < 4; ++k) Shape.ArgKind[k] = F->ArgKind[k];
  Shape.NextFluid = F->NextFluid;
}

}  // namespace kov
