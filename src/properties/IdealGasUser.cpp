#include "properties/IdealGasUser.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>
#include <vector>

#include "core/QuotedParam.h"
#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/TextUtil.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

constexpr int TermCount = 10;

int IOResultOf(int err) {
  switch (err) {
    case ENOENT: return 2;
    case EACCES: return 5;
    case EISDIR: return 5;
    default: return err > 0 ? err : 2;
  }
}

bool ReadNumber(std::istringstream& in, Extended& x) {
  in >> x;
  return !in.fail() && std::isfinite(x);
}

bool IsAlyLee(const TIdealGasCoeffRec& r) { return r.C[igc::CpForm] < 0; }

// The Aly-Lee integrals of cp0 (J/kmol-K) and of cp0/T.
Extended AlyLeeF(const TIdealGasCoeffRec& r, Extended T) {
  const Extended* a = r.C + igc::CpCoeff;  // A, B, C, D, E
  Extended f = a[0] * T;
  if (a[1] != 0) f += a[1] * a[2] / std::tanh(a[2] / T);
  if (a[3] != 0) f -= a[3] * a[4] * std::tanh(a[4] / T);
  return f;
}

Extended AlyLeeG(const TIdealGasCoeffRec& r, Extended T) {
  const Extended* a = r.C + igc::CpCoeff;
  Extended g = a[0] * std::log(T);
  if (a[1] != 0) {
    const Extended x = a[2] / T;
    g += a[1] * (x / std::tanh(x) - std::log(std::sinh(x)));
  }
  if (a[3] != 0) {
    const Extended x = a[4] / T;
    g -= a[3] * (x * std::tanh(x) - std::log(std::cosh(x)));
  }
  return g;
}

}  // namespace

std::unique_ptr<TFluid> MakeUserIdealGas(int32_t FluidIndex) {
  return std::make_unique<TUserIdealGasFluid>(FluidIndex);
}

void ForgetUserIdealGasRecords() {
  for (int32_t i = 0; i <= MaxFluidEntries; ++i)
    if (auto* slot = UserIdealGasRecord(i)) slot->reset();
  for (TFluidRec& e : Program.FluidTable)
    if (e.Kind == FluidKindIdealGas) e.UserData = nullptr;
}

TUserIdealGasFluid::TUserIdealGasFluid(int32_t FluidIndex) : TAirIdealGas(TNoConstants{}) {
  SpeciesId = FluidIndex;
  HelpContext = 0;
  Coeffs = nullptr;
  const TFluidRec* entry = FluidEntry(FluidIndex);
  if (entry) GasName = entry->Name;
  // Harmless values for a gas whose file fails.
  MW = 1;
  T0 = 298.15L;
  P0 = 100;
  TMin = 200;
  TMax = 1000;
  if (entry)
    ReadIdealGasFile(entry->UserFile, FluidIndex);
  else
    DataMissing = true;
  if (!Coeffs) {
    OwnCoeffs = std::make_unique<TIdealGasCoeffRec>();
    Coeffs = OwnCoeffs.get();
  }
  RGas = 8.31434L;
  CpApprox = 30;
  SetReferenceState();
  DipoleMoment = -99;
  HFusion = -999;
  SigmaLJ = -999;
  EpsOverK = -999;
}

TUserIdealGasFluid::~TUserIdealGasFluid() = default;

void TUserIdealGasFluid::ReadIdealGasFile(const std::string& FileName, int32_t FluidIndex) {
  TFluidRec* entry = FluidEntry(FluidIndex);
  auto takeFrom = [&](const TIdealGasCoeffRec& r) {
    MW = r.C[igc::MolarMass];
    T0 = r.C[igc::RefT0];
    P0 = r.C[igc::RefP0];
    HRef = r.C[igc::RefHRef];
    SRef = r.C[igc::RefSRef];
    TMax = r.C[igc::CpTUpper];
    TMin = r.C[igc::CpTLower];
    OwnCoeffs = std::make_unique<TIdealGasCoeffRec>(r);
    Coeffs = OwnCoeffs.get();
  };
  if (entry && entry->UserData) {
    takeFrom(*static_cast<const TIdealGasCoeffRec*>(entry->UserData));
    return;
  }
  DataMissing = true;
  std::ifstream file(FileName, std::ios::binary);
  if (!file) {
    SetMessageParam(1, std::to_string(IOResultOf(errno)));
    SetLiteralMessageParam(2, NotedFileName(FileName));
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgFileReadError;
    return;
  }
  auto rec = std::make_unique<TIdealGasCoeffRec>();
  int lineNumber = 1;
  auto fail = [&]() {
    SetMessageParam(1, NotedFileName(FileName));
    SetMessageParam(2, std::to_string(lineNumber));
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgFileLineReadError;
  };
  std::string line;
  // The name line (comment lines before it are skipped, as the fluid table
  // does when it takes the name).
  bool named = false;
  while (std::getline(file, line)) {
    if (line.rfind("//", 0) == 0) {
      ++lineNumber;
      continue;
    }
    named = true;
    break;
  }
  if (!named) {
    fail();
    return;
  }
  // Reads the next line's first number (and a second one with Pair).
  auto next = [&](Extended& x, Extended* second) -> bool {
    ++lineNumber;
    if (!std::getline(file, line)) return false;
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    if (!ReadNumber(in, x)) return false;
    if (second && !ReadNumber(in, *second)) return false;
    return true;
  };
  Extended* c = rec->C;
  if (!next(c[igc::MolarMass], nullptr) || !(c[igc::MolarMass] > 0)) return fail();
  if (!next(c[igc::CpForm], nullptr) || c[igc::CpForm] == 0) return fail();  // Ts = 0 divides by zero
  if (!next(c[igc::CpTLower], nullptr)) return fail();
  if (!next(c[igc::CpTUpper], nullptr)) return fail();
  for (int i = 0; i < TermCount; ++i)
    if (!next(c[igc::CpCoeff + i], &c[igc::CpExponent + i])) return fail();
  // The Aly-Lee form divides by C and E (its third and fifth coefficient).
  if (c[igc::CpForm] < 0) {
    if (c[igc::CpCoeff + 1] != 0 && !(c[igc::CpCoeff + 2] > 0)) {
      lineNumber = 8;
      return fail();
    }
    if (c[igc::CpCoeff + 3] != 0 && !(c[igc::CpCoeff + 4] > 0)) {
      lineNumber = 10;
      return fail();
    }
  }
  if (!next(c[igc::RefT0], nullptr) || !(c[igc::RefT0] > 0)) return fail();
  if (!next(c[igc::RefP0], nullptr) || !(c[igc::RefP0] > 0)) return fail();
  if (!next(c[igc::RefHRef], nullptr)) return fail();
  if (!next(c[igc::RefSRef], nullptr)) return fail();
  if (!next(c[igc::ViscForm], nullptr)) return fail();
  if (!next(c[igc::CondForm], nullptr)) return fail();
  if (!next(c[igc::ViscTLow], nullptr)) return fail();
  if (!next(c[igc::ViscTHigh], nullptr)) return fail();
  for (int i = 0; i < 6; ++i)
    if (!next(c[igc::Visc + i], nullptr)) return fail();
  if (!next(c[igc::CondTLow], nullptr)) return fail();
  if (!next(c[igc::CondTHigh], nullptr)) return fail();
  for (int i = 0; i < 6; ++i)
    if (!next(c[igc::Cond + i], nullptr)) return fail();
  c[37] = 0;
  c[igc::Cond + 6] = 0;
  for (int i = 50; i <= igc::VCrit; ++i) c[i] = 0;
  c[igc::Acentric] = -1;
  // The critical data are optional: the numbers that begin the remaining
  // lines, one or several to a line (the rest of a line is a comment).
  std::vector<Extended> numbers;
  while (numbers.size() < 4 && std::getline(file, line)) {
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    Extended x = 0;
    while (numbers.size() < 4 && ReadNumber(in, x)) numbers.push_back(x);
  }
  if (!numbers.empty() && numbers[0] > 0) {
    c[igc::TCrit] = numbers[0];
    if (numbers.size() > 1) c[igc::PCrit] = numbers[1];
    if (numbers.size() > 2) c[igc::VCrit] = numbers[2];
    if (numbers.size() > 3) c[igc::Acentric] = numbers[3];
  }
  DataMissing = false;
  // The entry points at the cached record once the file was read without
  // error.
  if (auto* slot = UserIdealGasRecord(FluidIndex)) {
    *slot = std::make_unique<TIdealGasCoeffRec>(*rec);
    if (entry) entry->UserData = slot->get();
  }
  takeFrom(*rec);
}

Extended TUserIdealGasFluid::IdealEnthalpy(Extended T) {
  const TIdealGasCoeffRec& r = *Coeffs;
  const Extended lo = r.C[igc::CpTLower], hi = r.C[igc::CpTUpper];
  if ((T < lo || T > hi) && Run.ErrorCode <= 0 && ProbeOnly == 0 && !DataMissing) {
    TDisplayFormat fmt;
    AutoAxisFormat(fmt, 4, hi);
    std::string loText, hiText;
    FloatToText(loText, fmt, lo);
    FloatToText(hiText, fmt, hi);
    AddWarning(GasName + RawMessageText(msgCorrelationRangeWarning) + loText + "<T<" + hiText + " K. " + " " +
                   RawMessageText(msgSuppressWarningsHint),
               false);
  }
  if (DataMissing) return HOffset;
  Extended h = 0;
  if (IsAlyLee(r)) {
    h = (AlyLeeF(r, T) - AlyLeeF(r, r.C[igc::RefT0])) / 1000;
  } else {
    const Extended Ts = r.C[igc::CpForm];
    const Extended theta = T / Ts;
    Extended H = 0;
    for (int i = 0; i < TermCount; ++i) {
      const Extended a = r.C[igc::CpCoeff + i], b = r.C[igc::CpExponent + i];
      if (a == 0) continue;
      H += b == -1 ? a * std::log(theta) : a * std::pow(theta, b + 1) / (b + 1);
    }
    h = Ts * H;
  }
  if (!MolarBasis()) h /= MW;
  return h + HOffset;
}

Extended TUserIdealGasFluid::IdealEntropy(Extended T) {
  if (DataMissing) return SOffset;
  const TIdealGasCoeffRec& r = *Coeffs;
  Extended s = 0;
  if (IsAlyLee(r)) {
    s = (AlyLeeG(r, T) - AlyLeeG(r, r.C[igc::RefT0])) / 1000;
  } else {
    const Extended theta = T / r.C[igc::CpForm];
    for (int i = 0; i < TermCount; ++i) {
      const Extended a = r.C[igc::CpCoeff + i], b = r.C[igc::CpExponent + i];
      if (a == 0) continue;
      s += b == 0 ? a * std::log(theta) : a * std::pow(theta, b) / b;
    }
  }
  if (!MolarBasis()) s /= MW;
  return s + SOffset;
}

Extended TUserIdealGasFluid::SpecHeat(Extended* Args) {
  Extended T;
  if (!SpecHeatT(Args, T)) return 1;
  return SpecHeatResult(CpByDifference(T, 2), 1);
}

}  // namespace kov
