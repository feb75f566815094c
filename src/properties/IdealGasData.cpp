#include "properties/IdealGasData.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>

#include "core/ProgramState.h"
#include "core/RunState.h"
#include "properties/AirIdealGas.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

struct TIdealGasDataStore {
  std::string LoadedFrom;  // ProgramDir the data were read from
  bool Loaded = false;
  // The failure of the last read: 0 none, else the message and its parameters.
  int32_t Failure = 0;
  std::string FailureParam1, FailureParam2;
  std::vector<TIdealGasSpecies> Species;
  std::array<std::unique_ptr<TIdealGasCoeffRec>, 226> Records;
  // Records of an earlier read: objects made before it may still point at
  // them, so they live as long as the store.
  std::vector<std::unique_ptr<TIdealGasCoeffRec>> Retired;
  // The records read from ".IDG" files, by fluid number.
  std::array<std::unique_ptr<TIdealGasCoeffRec>, MaxFluidEntries + 1> UserRecords;
};

void RetireRecords(TIdealGasDataStore& s) {
  for (auto& r : s.Records)
    if (r) s.Retired.push_back(std::move(r));
}

TIdealGasDataStore& Store() {
  if (!Program.IdealGasData) Program.IdealGasData = std::make_shared<TIdealGasDataStore>();
  return *static_cast<TIdealGasDataStore*>(Program.IdealGasData.get());
}

std::istringstream Reader(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  return in;
}

void SetFailure(TIdealGasDataStore& s, int32_t message, const std::string& p1, const std::string& p2) {
  if (s.Failure != 0) return;
  s.Failure = message;
  s.FailureParam1 = p1;
  s.FailureParam2 = p2;
}

int IOResultOf(int err) {
  switch (err) {
    case ENOENT: return 2;
    case EACCES: return 5;
    default: return err > 0 ? err : 2;
  }
}

TIdealGasSpecies* FindSpecies(TIdealGasDataStore& s, const std::string& name) {
  for (TIdealGasSpecies& sp : s.Species)
    if (sp.Name == name) return &sp;
  return nullptr;
}

// The text after the first N words of a line, blanks around it removed.
std::string RestAfterWords(const std::string& line, int n) {
  size_t at = 0;
  for (int k = 0; k < n; ++k) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
  }
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  size_t end = line.size();
  while (end > at && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
  return line.substr(at, end - at);
}

// One line of the species file; false when it is malformed.
bool ReadSpeciesLine(TIdealGasDataStore& s, const std::string& line) {
  std::istringstream in = Reader(line);
  std::string key, name;
  if (!(in >> key)) return true;  // blank line
  if (key[0] == '#') return true;
  if (!(in >> name)) return false;
  if (key == "species") {
    TIdealGasSpecies sp;
    sp.Name = name;
    if (!(in >> sp.FluidIndex >> sp.SpeciesId >> sp.MW >> sp.RGas >> sp.P0 >> sp.HRef >> sp.SRef >> sp.CpApprox >>
          sp.TMin >> sp.TMax >> sp.HFusion >> sp.Dipole >> sp.EpsOverK >> sp.SigmaLJ))
      return false;
    if (sp.SpeciesId < FirstSpeciesId || sp.SpeciesId > LastSpeciesId || sp.MW <= 0 || sp.RGas <= 0 ||
        sp.P0 <= 0 || sp.FluidIndex < 1)
      return false;
    s.Species.push_back(sp);
    return true;
  }
  TIdealGasSpecies* sp = FindSpecies(s, name);
  if (!sp) return false;
  if (key == "cp") {
    std::string form, basis;
    if (!(in >> form)) return false;
    sp->Terms.clear();
    if (form == "power") {
      if (!(in >> sp->Scale >> basis) || sp->Scale <= 0) return false;
      if (basis != "kmol" && basis != "kg") return false;
      sp->PerKg = basis == "kg";
      TCpTerm t;
      while (in >> t.Amp) {
        if (!(in >> t.Exponent)) return false;
        sp->Terms.push_back(t);
      }
    } else if (form == "hyperbolic") {
      sp->Hyperbolic = true;
      if (!(in >> sp->HyperR >> sp->HyperA)) return false;
      TCpTerm t;
      std::string kind;
      while (in >> t.Amp) {
        if (!(in >> t.Theta >> kind) || (kind != "sinh" && kind != "cosh") || t.Theta <= 0) return false;
        t.Cosh = kind == "cosh";
        sp->Terms.push_back(t);
      }
    } else {
      return false;
    }
    return !sp->Terms.empty();
  }
  if (key == "hrange" || key == "srange") {
    Extended lo, hi;
    if (!(in >> lo >> hi)) return false;
    const std::string text = RestAfterWords(line, 4);
    if (key == "hrange") {
      sp->HLo = lo, sp->HHi = hi, sp->HText = text;
    } else {
      sp->SLo = lo, sp->SHi = hi, sp->SText = text;
    }
    return true;
  }
  return false;
}

// One line of the transport file; false when it is malformed.
bool ReadRecordLine(TIdealGasDataStore& s, const std::string& line) {
  std::istringstream in = Reader(line);
  std::string key;
  if (!(in >> key)) return true;
  if (key[0] == '#') return true;
  if (key != "record") return false;
  int32_t id = 0;
  std::string name;
  if (!(in >> id >> name) || id < AirSpeciesId || id > LastSpeciesId) return false;
  auto rec = std::make_unique<TIdealGasCoeffRec>();
  rec->Name = name;
  // Viscosity: form, range, c0..c5; conductivity: form, range, k0..k6;
  // Tc, Pc, vc, acentric factor, triple point.
  const int order[] = {igc::ViscForm, igc::ViscTLow, igc::ViscTHigh, igc::Visc,     igc::Visc + 1,
                       igc::Visc + 2, igc::Visc + 3,  igc::Visc + 4,  igc::Visc + 5, igc::CondForm,
                       igc::CondTLow, igc::CondTHigh, igc::Cond,      igc::Cond + 1, igc::Cond + 2,
                       igc::Cond + 3, igc::Cond + 4,  igc::Cond + 5,  igc::Cond + 6, igc::TCrit,
                       igc::PCrit,    igc::VCrit,     igc::Acentric,  igc::TTriple};
  for (int index : order)
    if (!(in >> rec->C[index])) return false;
  s.Records[id] = std::move(rec);
  return true;
}

template <class LineReader>
void ReadFile(TIdealGasDataStore& s, const std::string& fileName, LineReader readLine) {
  const std::string path = Program.ProgramDir + fileName;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetFailure(s, msgFileReadError, std::to_string(IOResultOf(errno)), NotedFileName(path));
    return;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!readLine(s, line)) {
      SetFailure(s, msgFileLineReadError, NotedFileName(path), std::to_string(lineNumber));
      return;
    }
  }
}

TIdealGasDataStore& Loaded() {
  TIdealGasDataStore& s = Store();
  if (s.Loaded && s.LoadedFrom == Program.ProgramDir) return s;
  s.Loaded = true;
  s.LoadedFrom = Program.ProgramDir;
  s.Failure = 0;
  s.Species.clear();
  RetireRecords(s);
  ReadFile(s, IdealGasSpeciesFileName, ReadSpeciesLine);
  ReadFile(s, IdealGasTransportFileName, ReadRecordLine);
  if (s.Failure != 0) {
    // Half-read data serve nobody.
    s.Species.clear();
    RetireRecords(s);
  }
  return s;
}

}  // namespace

TIdealGasCoeffRec* IdealGasCoeffsGet(int32_t Species) {
  if (Species < AirSpeciesId || Species > LastSpeciesId) return nullptr;
  TIdealGasCoeffRec*& entry = Program.IdealGasCoeffs[Species];
  TIdealGasDataStore& s = Loaded();
  // The program-wide table points at the record the store owns.
  entry = s.Records[Species].get();
  return entry;
}

const TIdealGasSpecies* IdealGasSpeciesOf(int32_t FluidIndex) {
  for (const TIdealGasSpecies& sp : Loaded().Species)
    if (sp.FluidIndex == FluidIndex) return &sp;
  return nullptr;
}

const std::vector<TIdealGasSpecies>& IdealGasSpeciesList() { return Loaded().Species; }

void ReportIdealGasDataMissing() {
  if (Run.ErrorCode > 0) return;
  const TIdealGasDataStore& s = Loaded();
  if (s.Failure == 0) {
    SetMessageParam(1, "Ideal gas");
    Run.ErrorCode = msgDataNotAvailable;
    return;
  }
  SetMessageParam(1, s.FailureParam1);
  SetMessageParam(2, s.FailureParam2);
  Run.ErrorCode = s.Failure;
}

std::unique_ptr<TIdealGasCoeffRec>* UserIdealGasRecord(int32_t FluidIndex) {
  if (FluidIndex < 0 || FluidIndex > MaxFluidEntries) return nullptr;
  return &Store().UserRecords[FluidIndex];
}

}  // namespace kov
