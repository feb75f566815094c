/*
 * Turns the text of a fluid data file into a THelmholtzData and evaluates the ideal part phi0, the
 * residual part phir and the ancillary equations from it. Loading goes through a cache keyed by
 * path: a miss reads the file, parses it, adds stored line ends that belong to exactly this text,
 * and keeps the result. Parsing ends with PrepareEvaluator, which must have run before EvalPhiR,
 * since the residual sums index tables and shared exponential factors whose sizes and positions it
 * sets. The parsed data is handed out as const and shared, yet EvalPhi0 keeps its last tau in a
 * memo inside it, so its users share that state as well.
 */
#include "properties/HelmholtzData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/CheckedMath.h"
#include "core/ProgramState.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

// A number in the C locale, or a quotient "a/b".
bool ReadNumber(const std::string& s, Extended& x) {
  // The split is at the first slash and both sides are read by this same function, so "1/2/4" is
  // 1/(2/4) = 2. A side that is empty or a divisor of 0 makes the whole number fail.
  const size_t slash = s.find('/');
  if (slash != std::string::npos) {
    Extended a = 0, b = 0;
    if (!ReadNumber(s.substr(0, slash), a) || !ReadNumber(s.substr(slash + 1), b) || b == 0) return false;
    x = a / b;
    return true;
  }
  if (s.empty()) return false;
  char* end = nullptr;
  x = std::strtold(s.c_str(), &end);
  // The whole word must be consumed, so "1.5x" fails. The finite test is made in double, which
  // also refuses values that the extended type could still hold but the double evaluator could
  // not.
  return end && *end == '\0' && std::isfinite(static_cast<double>(x));
}

// n is set only when the answer is true. The bound of 1000 keeps the cast to int in range and the
// exponent small enough for repeated multiplication.
bool IsIntegral(Extended x, int& n) {
  if (x != std::floor(x) || std::fabs(x) > 1000) return false;
  n = static_cast<int>(x);
  return true;
}

TAncillary* AncillaryOf(THelmholtzData& d, const std::string& which) {
  if (which == "PSAT") return &d.PSat;
  if (which == "RHOL") return &d.RhoL;
  if (which == "RHOV") return &d.RhoV;
  return nullptr;
}

// A block is six numbers in a row from position from: the two temperature limits, then four
// coefficients. With fewer numbers nothing in b is changed.
bool ReadBlock(const std::vector<Extended>& v, size_t from, TCorrelationBlock& b) {
  if (v.size() < from + 6) return false;
  b.TLow = v[from];
  b.THigh = v[from + 1];
  for (int k = 0; k < 4; ++k) b.C[k] = v[from + 2 + k];
  return true;
}

// The map is a local static so that it is built on first use, which is already the registration
// below, during static initialisation.
std::map<std::string, std::shared_ptr<const THelmholtzData>>& Cache() {
  static std::map<std::string, std::shared_ptr<const THelmholtzData>> cache;
  return cache;
}
// Files read again after a reset (a test may have changed one).
TStatePartRegistration cachePart{StateStartValues("Properties", "", TStateKind::Object, slProperties, 0, Cache())};

// The transcendental functions of the evaluator in double precision: the
// terms' coefficients carry 9 to 15 digits, the extended ones cost several
// times as much, and the evaluator runs inside every iteration. The sums
// themselves stay extended.
inline Extended Ex(Extended x) { return std::exp(static_cast<double>(x)); }
// There is no guard here: an argument of 0 gives minus infinity and a negative one NaN. Callers
// that can meet such arguments test first, as Pw does.
inline Extended Ln(Extended x) { return std::log(static_cast<double>(x)); }
// Base^Exponent, 0 for a base of 0 or below (as PowerOf).
inline Extended Pw(Extended b, Extended e) { return b > 0 ? Ex(e * Ln(b)) : Extended(0); }

// x^e for the exponents of the terms: repeated multiplication when integral.
inline Extended Pow(Extended x, Extended e, bool isInt, int n) {
  // n counts only when isInt is set. The two branches differ for a base of 0 or below: the second
  // one gives 0 there, whatever the exponent.
  return isInt ? IntegerPower(n, x) : Pw(x, e);
}

}  // namespace

// Keys are stored in upper case by the parser, so the lookup ignores the case of Name. The parser
// itself calls this while reading, so the answer then depends on the lines read so far.
Extended THelmholtzData::Constant(const std::string& Name, Extended Default) const {
  auto it = Constants.find(UpperAscii(Name));
  return it == Constants.end() ? Default : it->second;
}

// An unknown name gives a reference to one static empty vector, so the reference is valid in both
// cases; for a known name it lives as long as this object does.
const std::vector<Extended>& THelmholtzData::Array(const std::string& Name) const {
  static const std::vector<Extended> empty;
  auto it = Arrays.find(UpperAscii(Name));
  return it == Arrays.end() ? empty : it->second;
}

// Reads line by line and stops at the first line that does not fit, returning null with Error set;
// Error is left alone on success. Order matters in one place, RHOCMOLAR after MW. Checks that need
// the whole file, and the preparation of the evaluator, follow after the loop.
std::shared_ptr<const THelmholtzData> ParseHelmholtzData(const std::string& Text,
                                                         const std::string& FileName,
                                                         std::string& Error) {
  auto d = std::make_shared<THelmholtzData>();
  d->FileName = FileName;
  // A 64-bit FNV-1a hash over the raw text, comments and line ends included. Any edit of the file
  // therefore changes it, and line ends stored for the earlier text no longer match in
  // StoredLineEnds.
  d->TextHash = 14695981039346656037ull;
  for (const unsigned char c : Text) d->TextHash = (d->TextHash ^ c) * 1099511628211ull;
  std::istringstream in(Text);
  std::string line;
  int lineNo = 0;
  // Returns nullptr, so that each error exit can be written as one return statement that also
  // records the line number.
  auto fail = [&](const std::string& why) {
    Error = FileName + ", line " + std::to_string(lineNo) + ": " + why;
    return nullptr;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // A # starts a comment wherever it stands, so no name or value can contain one.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    const std::string key = UpperAscii(w[0]);
    // Numbers from field First on.
    auto numbers = [&](size_t first, std::vector<Extended>& v) {
      // v is refilled from the start; on a failure it holds the numbers before the bad word, so
      // callers must leave on false before they use it.
      v.clear();
      for (size_t k = first; k < w.size(); ++k) {
        Extended x;
        if (!ReadNumber(w[k], x)) return false;
        v.push_back(x);
      }
      return true;
    };
    std::vector<Extended> v;
    if (key == "FLUID") {
      if (w.size() < 2) return fail("FLUID needs a name");
      d->FluidName = w[1];
    } else if (key == "CONST") {
      Extended x;
      if (w.size() != 3 || !ReadNumber(w[2], x)) return fail("CONST needs a name and one number");
      const std::string name = UpperAscii(w[1]);
      // The engine works with the critical volume, so a density is stored twice, under its own
      // name and as VC. A molar density needs MW at this moment: 10 with MW 28 gives VC = 1/280.
      // An MW line further down does not recompute it, and a later line that sets VC replaces it.
      if (name == "RHOC") {
        if (x <= 0) return fail("rhoc must be positive");
        d->Constants["VC"] = 1 / x;
      } else if (name == "RHOCMOLAR") {
        const Extended mw = d->Constant("MW", 0);
        if (x <= 0 || mw <= 0) return fail("rhocmolar needs a positive value and Mw before it");
        d->Constants["VC"] = 1 / (x * mw);
      }
      d->Constants[name] = x;
    } else if (key == "IDEAL") {
      if (w.size() < 2) return fail("IDEAL needs a form");
      const std::string form = UpperAscii(w[1]);
      if (form == "CP0REF") {
        if (w.size() < 6 || w.size() > 7) return fail("IDEAL CP0REF needs T0 P0 h0 s0 [MOLAR|MASS]");
        // After the swap w holds the first six fields and keep all of them. The four numbers can
        // then be read without tripping over the optional basis word, which is taken from keep
        // afterwards.
        std::vector<std::string> keep(w.begin(), w.begin() + 6);
        w.swap(keep);
        if (!numbers(2, v)) return fail("IDEAL CP0REF: a number does not read");
        d->HasCp0 = true;
        d->Cp0T0 = v[0];
        d->Cp0P0 = v[1];
        d->Cp0H0 = v[2];
        d->Cp0S0 = v[3];
        if (keep.size() == 7) {
          const std::string basis = UpperAscii(keep[6]);
          if (basis == "MASS") d->Cp0RefPerMass = true;
          else if (basis != "MOLAR") return fail("IDEAL CP0REF: basis must be MOLAR or MASS");
        }
        // Both are used as divisors or inside a logarithm when phi0 forms the reference density,
        // so 0 or a negative value has to stop here.
        if (v[0] <= 0 || v[1] <= 0) return fail("IDEAL CP0REF: T0 and P0 must be positive");
        continue;
      }
      if (form == "CP0UNIT") {
        // The code chosen here is turned into a factor on the finished integrals in Cp0Integrals:
        // R for 0, 1 for 1 and the molar mass for 2. A missing word becomes an empty string and
        // ends in the error.
        const std::string u = w.size() == 3 ? UpperAscii(w[2]) : "";
        if (u == "R") d->Cp0Unit = 0;
        else if (u == "MOLAR") d->Cp0Unit = 1;
        else if (u == "MASS") d->Cp0Unit = 2;
        else return fail("IDEAL CP0UNIT must be R, MOLAR or MASS");
        continue;
      }
      if (!numbers(2, v)) return fail("IDEAL: a number does not read");
      TIdealTerm t;
      // LOGTAU and TAULNTAU have a single coefficient; the other forms take two. For the single
      // ones B is set to 0.
      size_t need = 2;
      if (form == "LEAD") t.Form = TIdealTerm::Lead;
      else if (form == "LOGTAU") { t.Form = TIdealTerm::LogTau; need = 1; }
      else if (form == "POWER") t.Form = TIdealTerm::Power;
      else if (form == "PE") t.Form = TIdealTerm::PlanckEinstein;
      else if (form == "SHIFTEXP") t.Form = TIdealTerm::ShiftExp;
      else if (form == "TAULNTAU") { t.Form = TIdealTerm::TauLnTau; need = 1; }
      else return fail("unknown ideal form " + w[1]);
      if (v.size() != need) return fail("IDEAL " + form + " needs " + std::to_string(need) + " numbers");
      t.A = v[0];
      t.B = need > 1 ? v[1] : 0;
      d->Ideal.push_back(t);
    } else if (key == "CP0") {
      // Four words in all mean that v holds exactly two numbers below, the coefficient and the
      // exponent or, for EINSTEIN, the temperature u.
      if (w.size() != 4 || !numbers(2, v)) return fail("CP0 needs a form and two numbers");
      const std::string form = UpperAscii(w[1]);
      TCp0Term t;
      if (form == "POWER") t.Form = TCp0Term::Power;
      else if (form == "TAUPOWER") t.Form = TCp0Term::TauPower;
      else if (form == "EINSTEIN") t.Form = TCp0Term::Einstein;
      else return fail("unknown CP0 form " + w[1]);
      t.C = v[0];
      t.K = v[1];
      // With u = 0 the denominators exp(u/T) - 1 in Cp0Integrals would be 0.
      if (t.Form == TCp0Term::Einstein && t.K <= 0) return fail("CP0 EINSTEIN needs u > 0");
      d->Cp0.push_back(t);
    } else if (key == "RES") {
      if (w.size() < 2 || !numbers(2, v)) return fail("RES: a number does not read");
      const std::string form = UpperAscii(w[1]);
      TResidualTerm t;
      size_t need;
      if (form == "POLY") { t.Form = TResidualTerm::Poly; need = 3; }
      else if (form == "EXP") { t.Form = TResidualTerm::Exp; need = 4; }
      else if (form == "SEXP") { t.Form = TResidualTerm::ScaledExp; need = 6; }
      else if (form == "GAUSS") { t.Form = TResidualTerm::Gauss; need = 7; }
      else if (form == "NONANALYTIC") { t.Form = TResidualTerm::NonAnalytic; need = 8; }
      else if (form == "DAMPED") { t.Form = TResidualTerm::Damped; need = 3; }
      else return fail("unknown residual form " + w[1]);
      if (v.size() != need) return fail("RES " + form + " needs " + std::to_string(need) + " numbers");
      // The coefficient comes first in every form; what the later positions mean depends on the
      // form. Fields a form does not set keep their defaults, which is why the evaluator looks at
      // the form before it uses them.
      t.N = v[0];
      switch (t.Form) {
        case TResidualTerm::Poly:
        case TResidualTerm::Exp:
        case TResidualTerm::ScaledExp:
        case TResidualTerm::Gauss:
          t.D = v[1];
          t.T = v[2];
          if (t.Form == TResidualTerm::Exp || t.Form == TResidualTerm::ScaledExp) t.C = v[3];
          if (t.Form == TResidualTerm::ScaledExp) {
            t.G = v[4];
            t.S = v[5];
          }
          if (t.Form == TResidualTerm::Gauss) {
            t.Alpha = v[3];
            t.Beta = v[4];
            t.Gamma = v[5];
            t.Eps = v[6];
          }
          break;
        case TResidualTerm::NonAnalytic:
          t.NA = v[1];
          t.NB = v[2];
          t.NBigA = v[3];
          t.NBigB = v[4];
          t.NC = v[5];
          t.ND = v[6];
          t.NBeta = v[7];
          // The evaluator forms the exponent 1/(2 beta) from it.
          if (t.NBeta == 0) return fail("RES NONANALYTIC: beta must not be 0");
          break;
        case TResidualTerm::Damped:
          t.T = v[1];
          t.Gamma = v[2];
          break;
      }
      // Whole exponents are marked once here so that Pow can multiply instead of going through
      // logarithms, which also lets it treat a base of 0 or below. This needs D, T and C in place,
      // hence after the switch.
      t.DInt = IsIntegral(t.D, t.ID);
      t.TInt = IsIntegral(t.T, t.IT);
      t.CInt = IsIntegral(t.C, t.IC);
      d->Residual.push_back(t);
    } else if (key == "ANC") {
      if (w.size() < 4 || w.size() > 5) return fail("ANC needs which, form, Ref [Tred]");
      TAncillary* a = AncillaryOf(*d, UpperAscii(w[1]));
      if (!a) return fail("ANC: which must be PSAT, RHOL or RHOV");
      const std::string form = UpperAscii(w[2]);
      if (form == "TCLN") a->Form = TAncillary::TcLn;
      else if (form == "LN") a->Form = TAncillary::Ln;
      else if (form == "ONEPLUS") a->Form = TAncillary::OnePlus;
      else if (form == "SUM") a->Form = TAncillary::Sum;
      else return fail("unknown ancillary form " + w[2]);
      if (!numbers(3, v)) return fail("ANC: a number does not read");
      // A second ANC line for the same equation replaces form and references but keeps the terms
      // gathered so far. Terms may also stand before the ANC line, since ANCTERM does not look at
      // the form.
      a->Ref = v[0];
      // A reducing temperature left out is stored as 0, which EvalAncillary replaces by the
      // critical temperature.
      a->TRed = v.size() > 1 ? v[1] : 0;
    } else if (key == "ANCTERM") {
      if (w.size() != 4) return fail("ANCTERM needs which, a, t");
      TAncillary* a = AncillaryOf(*d, UpperAscii(w[1]));
      if (!a) return fail("ANCTERM: which must be PSAT, RHOL or RHOV");
      if (!numbers(2, v)) return fail("ANCTERM: a number does not read");
      a->A.push_back(v[0]);
      a->T.push_back(v[1]);
    } else if (key == "ANCREFINE") {
      TAncillary* a = w.size() == 3 ? AncillaryOf(*d, UpperAscii(w[1])) : nullptr;
      // The null test must come first: a is also null when the word count is wrong, and w[2] may
      // not exist then.
      if (!a || (w[2] != "0" && w[2] != "1")) return fail("ANCREFINE needs RHOL or RHOV and 0 or 1");
      a->Refine = w[2] == "1";
    } else if (key == "SIGMA") {
      // Four, six or eight numbers pass: two limits and one to three pairs. The pairs go to the
      // indices 0 to 2, for example the numbers at k = 4 and 5 to index 1, so the upper limit of
      // eight also bounds the writes.
      if (!numbers(1, v) || v.size() < 4 || v.size() > 8 || v.size() % 2 != 0)
        return fail("SIGMA needs TLow THigh and one to three pairs c e");
      d->SigmaTLow = v[0];
      d->SigmaTHigh = v[1];
      for (size_t k = 2; k + 1 < v.size(); k += 2) {
        d->SigmaCoef[(k - 2) / 2] = v[k];
        d->SigmaExp[(k - 2) / 2] = v[k + 1];
      }
    } else if (key == "TRANSPORT") {
      if (w.size() < 3) return fail("TRANSPORT needs an item and values");
      const std::string item = UpperAscii(w[1]);
      // The two form items take a word, so they must be handled before the values are read as
      // numbers.
      if (item == "VISCFORM" || item == "CONDFORM") {
        const std::string f = UpperAscii(w[2]);
        THelmholtzData::TTransportForm tf;
        if (f == "NONE") tf = THelmholtzData::TransportNone;
        else if (f == "GENERIC") tf = THelmholtzData::TransportGeneric;
        else if (f == "HS") tf = THelmholtzData::TransportHS;
        else return fail("TRANSPORT " + item + " must be NONE, GENERIC or HS");
        (item == "VISCFORM" ? d->ViscForm : d->CondForm) = tf;
        continue;
      }
      if (!numbers(2, v)) return fail("TRANSPORT: a number does not read");
      // Each branch wants an exact count. An item that is known but has the wrong count falls
      // through to the last branch and is refused like an unknown one.
      bool ok = true;
      if (item == "VISCCODE" && v.size() == 1) d->ViscCode = v[0];
      else if (item == "CONDCODE" && v.size() == 1) d->CondCode = v[0];
      else if (item == "VISCGAS") ok = v.size() == 6 && ReadBlock(v, 0, d->ViscGas);
      else if (item == "VISCLIQ") ok = v.size() == 6 && ReadBlock(v, 0, d->ViscLiq);
      else if (item == "CONDGAS") ok = v.size() == 6 && ReadBlock(v, 0, d->CondGas);
      else if (item == "CONDLIQ") ok = v.size() == 6 && ReadBlock(v, 0, d->CondLiq);
      else if (item == "HSVOL" && v.size() == 3) for (int k = 0; k < 3; ++k) d->HSVol[k] = v[k];
      else if (item == "HSCOND" && v.size() == 2) for (int k = 0; k < 2; ++k) d->HSCond[k] = v[k];
      else ok = false;
      if (!ok) return fail("TRANSPORT " + item + ": wrong item or number of values");
    } else if (key == "ARRAY") {
      if (w.size() < 3 || !numbers(2, v)) return fail("ARRAY needs a name and numbers");
      // Lines with the same array name append to each other, so a long array can be spread over
      // several lines; their order is the order of the elements.
      auto& a = d->Arrays[UpperAscii(w[1])];
      a.insert(a.end(), v.begin(), v.end());
    } else {
      return fail("unknown keyword " + w[0]);
    }
  }
  // The constants the engine needs.
  static const char* const required[] = {"TC", "PC", "VC", "MW", "R", "TMIN", "TMAX", "PMAX"};
  // The test is written as not greater than 0, so that NaN fails too. VC may have come from RHOC
  // or RHOCMOLAR. These values serve as divisors and logarithm arguments later, which is why a
  // zero is refused along with a missing one.
  for (const char* name : required) {
    auto it = d->Constants.find(name);
    if (it == d->Constants.end() || !(it->second > 0)) {
      lineNo = 0;
      Error = FileName + ": the constant " + name + " is missing or not positive";
      return nullptr;
    }
  }
  if (d->Residual.empty()) {
    Error = FileName + ": no residual terms";
    return nullptr;
  }
  // Must follow the last RES line: the table sizes, the common root of tau and the list of factors
  // are found from all residual terms together.
  PrepareEvaluator(*d);
  // Copies into plain fields, so that the evaluator, which runs inside iterations, does not search
  // a map by name. Optional constants that the file does not give are set to -999, or for the plot
  // limits to TMin and 1.4 Tc.
  d->Tc = d->Constant("TC");
  d->Pc = d->Constant("PC");
  d->vc = d->Constant("VC");
  d->Mw = d->Constant("MW");
  d->R = d->Constant("R");
  d->TMin = d->Constant("TMIN");
  d->TMax = d->Constant("TMAX");
  d->PMax = d->Constant("PMAX");
  d->TTriple = d->Constant("TTRIPLE", -999);
  d->Dipole = d->Constant("DIPOLE", -999);
  d->SigmaLJ = d->Constant("SIGMALJ", -999);
  d->EkLJ = d->Constant("EKLJ", -999);
  d->HFusion = d->Constant("HFUSION", -999);
  d->PlotTLow = d->Constant("PLOTTLOW", d->TMin);
  d->PlotTHigh = d->Constant("PLOTTHIGH", d->Tc * 1.4L);
  d->PseudoPure = d->Constant("PSEUDOPURE", 0) != 0;
  d->RefIndex = static_cast<int>(d->Constant("REFINDEX", 0));
  return d;
}

// Only a successful parse enters the cache, so a file that was missing or faulty is tried again at
// the next call. On a hit Error is not touched.
std::shared_ptr<const THelmholtzData> LoadHelmholtzData(const std::string& Name, std::string& Error) {
  std::string folder = Program.ProgramDir;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  const std::string path = folder + "fluids/" + Name;
  auto& cache = Cache();
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  // Opened as binary so that the hash is taken over the bytes as they are on disk. A carriage
  // return at the end of a line does no harm, as the parser splits words at white space.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Error = NotedFileName(path) + " was not found or unreadable";
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  auto d = ParseHelmholtzData(bytes, Name, Error);
  if (d) {
    const std::string ends = folder + "fluids/line-ends.txt";
    // The two passes are the two values of Own that a stored line can carry. Where no matching
    // line is found the fields keep their initial values. They are filled before the object goes
    // into the cache, so a cached object already has them.
    for (int own = 0; own < 2; ++own) {
      Extended e[3];
      if (!StoredLineEnds(ends, *d, own, e)) continue;
      d->EquilibriumTop[own] = e[0];
      d->DistinctPhasesTop[own] = e[1];
      d->LineTopPressure[own] = e[2];
    }
    cache[path] = d;
  }
  return d;
}

// Writes the line that StoredLineEnds reads back: file name, Own, hash, three numbers. The
// hexadecimal form %La keeps every bit of an extended value, so reading it returns the same
// number; a negative value is written as -1.
std::string LineEndsLine(const THelmholtzData& D, int Own) {
  char hash[17], num[3][64];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(D.TextHash));
  const Extended v[3] = {D.EquilibriumTop[Own], D.DistinctPhasesTop[Own], D.LineTopPressure[Own]};
  for (int k = 0; k < 3; ++k) {
    if (v[k] < 0) std::snprintf(num[k], sizeof num[k], "-1");
    else std::snprintf(num[k], sizeof num[k], "%La", static_cast<long double>(v[k]));
  }
  return D.FileName + " " + std::to_string(Own) + " " + hash + " " + num[0] + " " + num[1] + " " + num[2];
}

// A line counts when name, Own and text hash all agree, so ends stored for another state of the
// file are passed over. The first such line decides. On false Out may be partly written and must
// not be used.
bool StoredLineEnds(const std::string& Path, const THelmholtzData& D, int Own, Extended Out[3]) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) return false;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(D.TextHash));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string file, own, h, n[3];
    if (!(words >> file >> own >> h >> n[0] >> n[1] >> n[2])) continue;
    if (file != D.FileName || own != std::to_string(Own) || h != hash) continue;
    // Each number whole (a malformed one leaves the ends to the searches).
    for (int k = 0; k < 3; ++k) {
      // end equal to the start means that no digit was read, and a rest after the number means a
      // damaged one. Either gives up the whole line instead of mixing good and bad values.
      // Negative numbers come back as exactly -1.
      char* end = nullptr;
      const long double x = std::strtold(n[k].c_str(), &end);
      if (end == n[k].c_str() || *end != 0 || !std::isfinite(static_cast<double>(x))) return false;
      Out[k] = x < 0 ? Extended(-1) : Extended(x);
    }
    return true;
  }
  return false;
}

// Objects already handed out stay alive with their holders through the shared pointers; the next
// load reads the files again.
void ForgetHelmholtzData() { Cache().clear(); }

// ---- The evaluator ---------------------------------------------------------

namespace {

// Integrals of cp0 from T0 to T: H in kJ/kmol and S in kJ/(kmol K); Cp the
// heat capacity at T in kJ/(kmol K).
void Cp0Integrals(const THelmholtzData& D, Extended T, Extended& H, Extended& S, Extended& Cp) {
  // The terms are summed without a unit and the factor is applied once at the end, to H, S and Cp
  // alike.
  const Extended unit = D.Cp0Unit == 0 ? D.R : (D.Cp0Unit == 1 ? Extended(1) : D.Mw);
  const Extended T0 = D.Cp0T0;
  H = S = Cp = 0;
  for (const TCp0Term& t : D.Cp0) {
    Extended c = t.C, k = t.K;
    if (t.Form == TCp0Term::TauPower) {  // c tau^k = c Tc^k T^-k
      c = t.C * std::pow(D.Tc, t.K);
      k = -t.K;
    }
    // Closed integrals of the Einstein function, each as its value at T minus its value at T0, so
    // H and S are 0 at T = T0.
    if (t.Form == TCp0Term::Einstein) {
      const Extended u = t.K;
      const Extended x = u / T, x0 = u / T0;
      const Extended ex = Ex(x), ex0 = Ex(x0);
      Cp += c * x * x * ex / ((ex - 1) * (ex - 1));
      H += c * (u / (ex - 1) - u / (ex0 - 1));
      S += c * ((x / (ex - 1) - Ln(1 - 1 / ex)) - (x0 / (ex0 - 1) - Ln(1 - 1 / ex0)));
      continue;
    }
    Cp += c * std::pow(T, k);
    // c T^k integrates to c T^(k+1)/(k+1), and c T^(k-1), needed for S, to c T^k/k. Where the
    // divisor would be 0 the integral is a logarithm instead. With c = 2, k = 1, T0 = 300 and T =
    // 400, H gains 70000 and S gains 200.
    if (k == -1) H += c * Ln(T / T0);
    else H += c * (std::pow(T, k + 1) - std::pow(T0, k + 1)) / (k + 1);
    if (k == 0) S += c * Ln(T / T0);
    else S += c * (std::pow(T, k) - std::pow(T0, k)) / k;
  }
  H *= unit;
  S *= unit;
  Cp *= unit;
}

}  // namespace

// phi0 is ln(delta) plus a function of tau, so the mixed derivative stays 0 and the delta slots
// need nothing from the data. The tau function is kept in the memo; repeated calls at one tau with
// changing delta then cost little more than a logarithm. Slots that were not asked for are 0.
void EvalPhi0(const THelmholtzData& D, unsigned Flags, Extended Out[6], Extended Tau, Extended Delta) {
  for (int k = 0; k < 6; ++k) Out[k] = 0;
  const bool val = Flags & HelmholtzFlag(hoValue), ft = Flags & HelmholtzFlag(hoT),
             ftt = Flags & HelmholtzFlag(hoTT);
  if (Flags & HelmholtzFlag(hoD)) Out[hoD] = 1 / Delta;
  if (Flags & HelmholtzFlag(hoDD)) Out[hoDD] = -1 / (Delta * Delta);
  if (!(val || ft || ftt)) return;
  THelmholtzData::TPhi0Memo& m = D.Phi0Memo;
  // Written as a negated equality so that a NaN tau never matches and is always worked out afresh.
  // All marks must fall together, since the kept sums belong to one tau.
  if (!(m.Tau == Tau)) {
    m.Tau = Tau;
    m.Val = m.T = m.TT = m.Cp0 = false;
  }
  if (D.HasCp0) {
    const Extended T = D.Tc / Tau;
    if (!m.Cp0) {
      Cp0Integrals(D, T, m.H, m.S, m.Cp);
      m.Cp0 = true;
    }
    const Extended H = m.H, S = m.S, Cp = m.Cp;
    const Extended perMol = D.Cp0RefPerMass ? D.Mw : Extended(1);
    const Extended h0 = D.Cp0H0 * perMol, s0 = D.Cp0S0 * perMol;
    if (val) {
      // The reduced density of an ideal gas at T0 and P0, the state where h0 and s0 hold. The
      // value below is h/(RT) - s/R - 1, with the density part of the entropy gathered in the
      // first logarithm.
      const Extended delta0 = D.vc * D.Mw * D.Cp0P0 / (D.R * D.Cp0T0);
      Out[hoValue] = Ln(Delta * T / (delta0 * D.Cp0T0)) + h0 / (D.R * T) - s0 / D.R - 1 +
                     H / (D.R * T) - S / D.R;
    }
    if (ft) Out[hoT] = ((h0 + H) / (D.R * T) - 1) / Tau;
    if (ftt) Out[hoTT] = (1 - Cp / D.R) / (Tau * Tau);
    return;
  }
  // The pieces not yet kept for this tau; the value's terms are kept one by
  // one so that the sum with ln(delta) runs in the same order as ever.
  const bool needVal = val && !m.Val, needT = ft && !m.T, needTT = ftt && !m.TT;
  // Sized and zeroed here because the loop writes by index, and a term that adds nothing must
  // count as 0.
  if (needVal) m.ValTerms.assign(D.Ideal.size(), 0);
  Extended sumT = 0, sumTT = 0;
  if (needVal || needT || needTT) {
    size_t i = 0;
    for (const TIdealTerm& t : D.Ideal) {
      // When the value terms are already kept, v refers to this throwaway variable, so a call that
      // wants just a derivative does not overwrite them.
      Extended unused = 0;
      Extended& v = needVal ? m.ValTerms[i] : unused;
      ++i;
      switch (t.Form) {
        case TIdealTerm::Lead:
          if (needVal) v = t.A + t.B * Tau;
          if (needT) sumT += t.B;
          break;
        case TIdealTerm::LogTau:
          if (needVal) v = t.A * Ln(Tau);
          if (needT) sumT += t.A / Tau;
          if (needTT) sumTT -= t.A / (Tau * Tau);
          break;
        case TIdealTerm::Power: {
          const Extended p = std::pow(Tau, t.B);
          if (needVal) v = t.A * p;
          if (needT) sumT += t.A * t.B * p / Tau;
          if (needTT) sumTT += t.A * t.B * (t.B - 1) * p / (Tau * Tau);
          break;
        }
        case TIdealTerm::PlanckEinstein: {
          const Extended e = Ex(-t.B * Tau);
          if (needVal) v = t.A * Ln(1 - e);
          // 1/(1 - e) - 1 is e/(1 - e), the derivative of ln(1 - e) divided by the coefficient B.
          // The formulas need B tau > 0, as e is 1 at B tau = 0.
          if (needT) sumT += t.A * t.B * (1 / (1 - e) - 1);
          if (needTT) sumTT -= t.A * t.B * t.B * e / ((1 - e) * (1 - e));
          break;
        }
        case TIdealTerm::ShiftExp: {
          const Extended e = Ex(t.B * Tau);
          if (needVal) v = t.A * Ln(2.0L / 3 + e);
          if (needT) sumT += t.A * t.B * e / (e + 2.0L / 3);
          if (needTT) sumTT += t.A * t.B * t.B * e * (2.0L / 3) / ((e + 2.0L / 3) * (e + 2.0L / 3));
          break;
        }
        case TIdealTerm::TauLnTau:
          if (needVal) v = t.A * (Tau * Ln(Tau) - Tau);
          if (needT) sumT += t.A * Ln(Tau);
          if (needTT) sumTT += t.A / Tau;
          break;
      }
    }
  }
  if (needVal) m.Val = true;
  if (needT) {
    m.SumT = sumT;
    m.T = true;
  }
  if (needTT) {
    m.SumTT = sumTT;
    m.TT = true;
  }
  if (val) {
    // The sum starts with ln(delta) and adds the terms in file order, whether they were just
    // computed or kept, so both ways give the same rounding.
    Out[hoValue] = Ln(Delta);
    for (const Extended v : m.ValTerms) Out[hoValue] += v;
  }
  if (ft) Out[hoT] = m.SumT;
  if (ftt) Out[hoTT] = m.SumTT;
}

namespace {

// Largest table of integral powers (either sign) and largest tau root.
constexpr int PowTable = 64, MaxTauRoot = 64;

// phir and its five derivatives at (Tau, Delta), in the arithmetic of R
// (double: the sums are of terms whose exponentials are double anyway;
// long double: the fall-back where a term overflows the double range).
template <class R, bool WithTau>
void ResidualSums(const THelmholtzData& D, R Out[6], R Tau, R Delta) {
  // Each term yields its value and, from it, its derivatives by multiplying with logarithmic
  // derivatives. The reciprocals are formed without a test, so at a Delta of 0 the delta
  // derivatives can come out as NaN.
  R v = 0, fd = 0, fdd = 0, ft = 0, ftt = 0, fdt = 0;
  const R id = 1 / Delta, id2 = id * id, it = 1 / Tau, it2 = it * it;
  R lnDelta = 0, lnTau = 0;
  const bool haveLogs = Delta > 0 && Tau > 0;
  // The logarithms serve just the terms that miss the tables, which PrepareEvaluator has noted in
  // NeedLogs.
  if (haveLogs && D.NeedLogs) {
    lnDelta = static_cast<R>(std::log(static_cast<double>(Delta)));
    lnTau = static_cast<R>(std::log(static_cast<double>(Tau)));
  }
  // Powers tabulated once: delta^0..MaxIntD, tau^MinIntT..MaxIntT, and the
  // powers 0..TauRoot-1 of tau's root (square roots, exact to the last bit).
  R dPow[PowTable + 1], tPowBuf[2 * PowTable + 1], rPow[MaxTauRoot];
  // Points at the middle of the buffer, so that tPow can be indexed from -PowTable to PowTable.
  R* tPow = tPowBuf + PowTable;
  dPow[0] = tPow[0] = rPow[0] = 1;
  for (int k = 1; k <= D.MaxIntD; ++k) dPow[k] = dPow[k - 1] * Delta;
  for (int k = 1; k <= D.MaxIntT; ++k) tPow[k] = tPow[k - 1] * Tau;
  for (int k = -1; k >= D.MinIntT; --k) tPow[k] = tPow[k + 1] * it;
  // TauRoot is a power of two, so halving q counts the square roots: 8 takes three. For Tau of 0
  // or below rPow stays unfilled beyond index 0, and the terms test for that before they read it.
  if (D.TauRoot > 1 && Tau > 0) {
    R root = Tau;
    for (int q = D.TauRoot; q > 1; q /= 2) root = std::sqrt(root);
    for (int k = 1; k < D.TauRoot; ++k) rPow[k] = rPow[k - 1] * root;
  }
  // The exponential factors, each once.
  R facP[16], facE[16];
  // At most 16 factors, the size of the two arrays here and the bound PrepareEvaluator keeps.
  const int nFac = static_cast<int>(std::min<size_t>(D.Factors.size(), 16));
  for (int k = 0; k < nFac; ++k) {
    const TExpFactor& f = D.Factors[k];
    R P = f.CInt && f.IC >= 0 && f.IC <= D.MaxIntD ? dPow[f.IC] : static_cast<R>(Pow(Delta, f.C, f.CInt, f.IC));
    P *= f.Scale;
    facP[k] = P;
    // exp(-700) is about 1e-304, near the bottom of the double range, so what is dropped is
    // negligible.
    facE[k] = P > 700 ? R(0) : static_cast<R>(std::exp(-static_cast<double>(P)));  // beyond 700: 0
  }
  // The non-analytic terms share (delta - 1)^2, and mostly their exponents
  // and their exponentials' arguments too: the logarithm of that square
  // once, and each exponential once per argument.
  double naArg[8], naVal[8];
  int naN = 0;
  auto naExp = [&](double x) {
    for (int k = 0; k < naN; ++k)
      if (naArg[k] == x) return naVal[k];
    const double y = std::exp(x);
    // A ninth different argument is computed but not kept, so more terms cost time and not
    // correctness.
    if (naN < 8) {
      naArg[naN] = x;
      naVal[naN++] = y;
    }
    return y;
  };
  bool naHaveLnU = false;
  Extended naLnU = 0;
  for (const TResidualTerm& term : D.Residual) {
    const TResidualTerm::TFast& t = term.Fast;
    switch (term.Form) {
      case TResidualTerm::Poly:
      case TResidualTerm::Exp:
      case TResidualTerm::ScaledExp:
      case TResidualTerm::Gauss: {
        R base;  // n delta^d tau^t
        // Three ways to the same power product: the tables, the logarithms where an exponent is
        // not in them, and Pow where Delta or Tau is 0 or below and has no logarithm. The test on
        // TFrac keeps the unfilled root table from being read.
        if (t.DTab && t.TTab && (t.TFrac == 0 || Tau > 0)) base = t.N * dPow[t.ID] * tPow[t.TWhole] * rPow[t.TFrac];
        else if (haveLogs) base = t.N * static_cast<R>(std::exp(static_cast<double>(t.D * lnDelta + t.T * lnTau)));
        else base = t.N * static_cast<R>(Pow(Delta, term.D, term.DInt, term.ID) * Pow(Tau, term.T, term.TInt, term.IT));
        if (term.Form == TResidualTerm::Poly) {
          v += base;
          fd += base * t.D * id;
          fdd += base * t.DD1 * id2;
          if (WithTau) {
            ft += base * t.T * it;
            ftt += base * t.TT1 * it2;
            fdt += base * t.D * t.T * id * it;
          }
        } else if (term.Form != TResidualTerm::Gauss) {
          R P, factor;
          // A term without a shared factor computes its own P here, in the same form: delta^c,
          // times g s^c for the scaled kind.
          if (t.Factor >= 0 && t.Factor < nFac) {
            P = facP[t.Factor];
            factor = facE[t.Factor];
          } else {
            P = static_cast<R>(Pow(Delta, term.C, term.CInt, term.IC));
            if (term.Form == TResidualTerm::ScaledExp) P *= static_cast<R>(term.G * Pow(term.S, term.C, term.CInt, term.IC));
            factor = P > 700 ? R(0) : static_cast<R>(std::exp(-static_cast<double>(P)));
          }
          // Leaving before the product matters when base has overflowed: infinity times 0 would
          // put NaN into all the sums.
          if (factor == 0) break;
          const R T = base * factor;
          // delta dP/ddelta is c P, so the logarithmic derivative of the term times delta is d - c
          // P. With d = 1, c = 2 and P = 1, dc is -1 and the bracket of the second derivative is
          // (-1)(-2) - 4 = -2, as for delta exp(-delta^2) at delta = 1.
          const R dc = t.D - t.C * P;
          v += T;
          fd += T * dc * id;
          fdd += T * (dc * (dc - 1) - t.C2 * P) * id2;
          if (WithTau) {
            ft += T * t.T * it;
            ftt += T * t.TT1 * it2;
            fdt += T * t.T * dc * id * it;
          }
        } else {
          const R de = Delta - t.Eps, tg = Tau - t.Gamma;
          // Alpha and Beta enter with a minus sign in the exponential, so positive values in the
          // data give a bell around (Eps, Gamma). F and G below are the logarithmic derivatives of
          // the term along delta and tau.
          const R arg = t.Alpha * de * de + t.Beta * tg * tg;
          if (arg > 700) break;
          const R T = base * static_cast<R>(std::exp(-static_cast<double>(arg)));
          const R F = t.D * id - 2 * t.Alpha * de;
          const R G = t.T * it - 2 * t.Beta * tg;
          v += T;
          fd += T * F;
          fdd += T * (-2 * t.Alpha + 4 * t.Alpha * t.Alpha * de * de - 4 * t.D * t.Alpha * de * id + t.DD1 * id2);
          if (WithTau) {
            ft += T * G;
            ftt += T * (G * G - t.T * it2 - 2 * t.Beta);
            fdt += T * F * G;
          }
        }
        break;
      }
      case TResidualTerm::NonAnalytic: {
        // The term is n Dl^b delta psi, with Dl = theta^2 + B u^a and u = (delta - 1)^2. Its
        // derivatives are assembled by the product rule from those of Dl^b and of psi.
        const R dm = Delta - 1, tm = Tau - 1;
        const R u = dm * dm;
        const R ex = -t.NC * u - t.ND * tm * tm;
        if (ex < -700) break;  // psi counts as 0
        const R psi = static_cast<R>(naExp(static_cast<double>(ex)));
        const R p = 1 / (2 * t.NBeta);
        // u^e as Pw gives it, from the one logarithm of u.
        auto powU = [&](R e) -> R {
          if (!(u > 0)) return 0;
          // u depends on Delta alone and is the same for each term of this form, so one logarithm
          // serves the whole call.
          if (!naHaveLnU) {
            naLnU = Ln(u);
            naHaveLnU = true;
          }
          return static_cast<R>(Extended(naExp(static_cast<double>(static_cast<Extended>(e) * naLnU))));
        };
        // Lower powers by division (0 where u is 0, as the powers of 0 are).
        const R up = powU(p), upm1 = u > 0 ? up / u : 0, upm2 = u > 0 ? upm1 / u : 0;
        const R ua = powU(t.NA), uam1 = u > 0 ? ua / u : 0, uam2 = u > 0 ? uam1 / u : 0;
        const R theta = -tm + t.NBigA * up;
        const R Dl = theta * theta + t.NBigB * ua;
        const R b = t.NB;
        const R Db = static_cast<R>(Pw(Dl, b));
        // Dl is 0 at the critical point, delta = tau = 1, where b - 1 and b - 2 may be negative
        // exponents. Taking these powers as 0 there makes every contribution of the term 0 instead
        // of NaN.
        const R Dbm1 = Dl > 0 ? Db / Dl : 0;
        const R Dbm2 = Dl > 0 ? Dbm1 / Dl : 0;
        const R dThetaD = 2 * dm * t.NBigA * p * upm1;
        const R dDlD = 2 * theta * dThetaD + 2 * dm * t.NBigB * t.NA * uam1;
        const R n = t.N;
        v += n * Db * Delta * psi;
        const R psiD = -2 * t.NC * dm * psi;
        const R dDbD = b * Dbm1 * dDlD;
        fd += n * (Db * (psi + Delta * psiD) + Delta * psi * dDbD);
        // Second delta derivative of Dl: theta'^2 and theta theta'' from its square, then the
        // second derivative of B u^a. The powers of u were found by division above, so no further
        // exponentials are needed.
        const R d2Dl = 2 * dThetaD * dThetaD + 2 * theta * t.NBigA * p * (4 * u * (p - 1) * upm2 + 2 * upm1) +
                       t.NBigB * t.NA * (4 * u * (t.NA - 1) * uam2 + 2 * uam1);
        const R d2DbD = b * (Dbm1 * d2Dl + (b - 1) * Dbm2 * dDlD * dDlD);
        const R psiDD = 2 * t.NC * (2 * t.NC * u - 1) * psi;
        fdd += n * (Db * (2 * psiD + Delta * psiDD) + 2 * dDbD * (psi + Delta * psiD) + Delta * psi * d2DbD);
        if (WithTau) {
          const R dDbT = -2 * theta * b * Dbm1;
          const R psiT = -2 * t.ND * tm * psi;
          ft += n * Delta * (psi * dDbT + Db * psiT);
          const R d2DbT = 2 * b * Dbm1 + 4 * theta * theta * b * (b - 1) * Dbm2;
          const R psiTT = 2 * t.ND * (2 * t.ND * tm * tm - 1) * psi;
          ftt += n * Delta * (psi * d2DbT + 2 * dDbT * psiT + Db * psiTT);
          const R d2DbDT = -2 * b * dThetaD * Dbm1 - 2 * theta * b * (b - 1) * Dbm2 * dDlD;
          const R psiDT = 4 * t.NC * t.ND * dm * tm * psi;
          fdt += n * (Db * (psiT + Delta * psiDT) + Delta * dDbD * psiT + dDbT * (psi + Delta * psiD) + Delta * psi * d2DbDT);
        }
        break;
      }
      case TResidualTerm::Damped: {
        const R tt = t.TTab && (t.TFrac == 0 || Tau > 0) ? tPow[t.TWhole] * rPow[t.TFrac]
                                                        : static_cast<R>(Pow(Tau, term.T, term.TInt, term.IT));
        // The term is n tau^t (exp(-gamma delta^2) - 1), which vanishes at delta = 0. The constant
        // -1 has no delta derivative, so Td and the second derivative carry e alone, while the tau
        // derivatives use the full T.
        const R e = static_cast<R>(std::exp(-static_cast<double>(t.Gamma * Delta * Delta)));
        const R T = t.N * tt * (e - 1);
        const R Td = -2 * t.Gamma * Delta * t.N * tt * e;
        v += T;
        fd += Td;
        fdd += t.N * tt * e * (-2 * t.Gamma + 4 * t.Gamma * t.Gamma * Delta * Delta);
        if (WithTau) {
          ft += T * t.T * it;
          ftt += T * t.TT1 * it2;
          fdt += Td * t.T * it;
        }
        break;
      }
    }
  }
  Out[hoValue] = v;
  Out[hoD] = fd;
  Out[hoDD] = fdd;
  // Without WithTau the tau slots are set to 0, so the finite test in EvalPhiR can still look at
  // all six.
  Out[hoT] = WithTau ? ft : 0;
  Out[hoTT] = WithTau ? ftt : 0;
  Out[hoDT] = WithTau ? fdt : 0;
}

// k when x is the integer k (within the table's reach), else false.
bool WholeNumber(double x, int Limit, int& k) {
  // The comparison is negated so that NaN is refused as well. k is set only when the answer is
  // true.
  if (!(std::fabs(x) <= Limit) || x != std::floor(x)) return false;
  k = static_cast<int>(x);
  return true;
}

}  // namespace

void PrepareEvaluator(THelmholtzData& D) {
  // Everything found from the terms is reset first, so the function can be run again on the same
  // data.
  D.MaxIntD = D.MaxIntT = D.MinIntT = 0;
  D.TauRoot = 1;
  D.Factors.clear();
  D.NeedLogs = false;
  // The smallest root of tau (a power of two up to MaxTauRoot) of which every
  // fractional tau exponent is a whole multiple; 1 when some is none.
  auto tauExponent = [](const TResidualTerm& t) {
    return t.Form == TResidualTerm::Poly || t.Form == TResidualTerm::Exp || t.Form == TResidualTerm::ScaledExp ||
           t.Form == TResidualTerm::Gauss || t.Form == TResidualTerm::Damped;
  };
  // With tau exponents 0.5 and 1.25, q = 1 and 2 fail and q = 4 gives the whole numbers 2 and 5,
  // so TauRoot becomes 4. An exponent such as 0.3, or one beyond PowTable in size, fails for every
  // q; the root stays 1 and that term goes through the logarithms.
  for (int q = 1; q <= MaxTauRoot; q *= 2) {
    bool all = true;
    for (const TResidualTerm& t : D.Residual) {
      int k;
      if (tauExponent(t) && !WholeNumber(static_cast<double>(t.T) * q, PowTable * q, k)) all = false;
    }
    if (all) {
      D.TauRoot = q;
      break;
    }
  }
  for (TResidualTerm& t : D.Residual) {
    TResidualTerm::TFast& f = t.Fast;
    // Back to defaults first, which also clears the factor index; the search further down relies
    // on it being negative.
    f = TResidualTerm::TFast{};
    f.N = static_cast<double>(t.N);
    f.D = static_cast<double>(t.D);
    f.T = static_cast<double>(t.T);
    f.C = static_cast<double>(t.C);
    f.DD1 = f.D * (f.D - 1);
    f.TT1 = f.T * (f.T - 1);
    f.C2 = f.C * f.C;
    f.Alpha = static_cast<double>(t.Alpha);
    f.Beta = static_cast<double>(t.Beta);
    f.Gamma = static_cast<double>(t.Gamma);
    f.Eps = static_cast<double>(t.Eps);
    f.NA = static_cast<double>(t.NA);
    f.NB = static_cast<double>(t.NB);
    f.NBigA = static_cast<double>(t.NBigA);
    f.NBigB = static_cast<double>(t.NBigB);
    f.NC = static_cast<double>(t.NC);
    f.ND = static_cast<double>(t.ND);
    f.NBeta = static_cast<double>(t.NBeta);
    if (!tauExponent(t)) continue;
    // The damped form has no power of delta. Negative exponents stay out because dPow starts at
    // index 0.
    f.DTab = t.Form != TResidualTerm::Damped && WholeNumber(f.D, PowTable, f.ID) && f.ID >= 0;
    if (f.DTab) D.MaxIntD = std::max(D.MaxIntD, f.ID);
    int k;
    if (WholeNumber(f.T * D.TauRoot, PowTable * D.TauRoot, k)) {
      // tau^(k/q) = tau^floor(k/q) (tau^(1/q))^(k mod q)
      const int q = D.TauRoot;
      // C++ division truncates towards zero, so negative k are shifted to get the floor. For
      // tau^-1.25 with q = 4, k is -5, TWhole is (-5 - 3)/4 = -2 and TFrac is 3: tau^-2 times the
      // third power of the fourth root. TFrac thus lies between 0 and q - 1, a valid index of
      // rPow.
      f.TWhole = (k >= 0 ? k : k - (q - 1)) / q;
      f.TFrac = k - f.TWhole * q;
      f.TTab = f.TWhole >= -PowTable && f.TWhole <= PowTable;
      if (f.TTab) {
        D.MaxIntT = std::max(D.MaxIntT, f.TWhole);
        D.MinIntT = std::min(D.MinIntT, f.TWhole);
      }
    }
    if (t.Form != TResidualTerm::Damped && !(f.DTab && f.TTab)) D.NeedLogs = true;
    if (t.Form == TResidualTerm::Exp || t.Form == TResidualTerm::ScaledExp) {
      TExpFactor x;
      x.C = f.C;
      x.CInt = WholeNumber(x.C, PowTable, x.IC) && x.IC >= 0;
      if (t.Form == TResidualTerm::ScaledExp)
        x.Scale = static_cast<double>(t.G * Pow(t.S, t.C, t.CInt, t.IC));
      // Raises the delta table so that ResidualSums can read this power from it, even if no term
      // has so high a d.
      if (x.CInt) D.MaxIntD = std::max(D.MaxIntD, x.IC);
      // Terms whose exponent and scale are exactly equal share one exponential. When the list is
      // full the index stays negative and the term computes its own factor.
      for (size_t j = 0; j < D.Factors.size() && f.Factor < 0; ++j)
        if (D.Factors[j].C == x.C && D.Factors[j].Scale == x.Scale) f.Factor = static_cast<int>(j);
      if (f.Factor < 0 && D.Factors.size() < 16) {
        f.Factor = static_cast<int>(D.Factors.size());
        D.Factors.push_back(x);
      }
    }
  }
}

void EvalPhiR(const THelmholtzData& D, unsigned Flags, Extended Out[6], Extended Tau, Extended Delta, bool Precise) {
  // In double precision unless a term leaves its range (a trial density far
  // beyond any state), then again in extended precision.
  // Without a tau derivative asked, the sums along delta alone (the same
  // terms, the same bits).
  const bool withTau = (Flags & (HelmholtzFlag(hoT) | HelmholtzFlag(hoTT) | HelmholtzFlag(hoDT))) != 0;
  // Precise skips the double pass altogether, for callers that want the sums themselves in
  // extended precision.
  double d[6];
  bool finite = false;
  if (!Precise) {
    if (withTau) ResidualSums<double, true>(D, d, static_cast<double>(Tau), static_cast<double>(Delta));
    else ResidualSums<double, false>(D, d, static_cast<double>(Tau), static_cast<double>(Delta));
    finite = true;
    // All six slots are tested, also those not asked for, so one overflowing derivative sends the
    // whole evaluation to the extended pass.
    for (double x : d) finite = finite && std::isfinite(x);
  }
  if (finite) {
    // Bit k of Flags stands for slot k. Slots that were not asked for are returned as 0 even if
    // the sums have them.
    for (int k = 0; k < 6; ++k) Out[k] = (Flags & (1u << k)) ? Extended(d[k]) : Extended(0);
    return;
  }
  Extended e[6];
  if (withTau) ResidualSums<Extended, true>(D, e, Tau, Delta);
  else ResidualSums<Extended, false>(D, e, Tau, Delta);
  for (int k = 0; k < 6; ++k) Out[k] = (Flags & (1u << k)) ? e[k] : Extended(0);
}

Extended AncillaryPower(Extended Base, Extended Exponent) {
  // A power 0 is an equation's constant term: 1 wherever theta is, also at
  // and above Tc (theta <= 0), where every other power is taken as 0 and
  // the constant alone remains. Below Tc the loop below gives exactly 1 too.
  if (Exponent == 0) return 1;
  // Exponents that are multiples of one half are common in these equations and go by one square
  // root and multiplications: 1.5 gives e2 = 3, hence sqrt(b) times b once. Others, such as 1/3,
  // or those beyond 64 in size, use the logarithm.
  const double b = static_cast<double>(Base), e2 = 2 * static_cast<double>(Exponent);
  if (!(b > 0)) return 0;
  if (e2 != std::floor(e2) || std::fabs(e2) > 128) return std::exp(static_cast<double>(Exponent) * std::log(b));
  const int n = static_cast<int>(std::fabs(e2));
  double p = n % 2 ? std::sqrt(b) : 1.0;
  for (int k = 0; k < n / 2; ++k) p *= b;
  return e2 < 0 ? 1 / p : p;
}

Extended EvalAncillary(const TAncillary& A, Extended T, Extended Tc, Extended Default) {
  // An equation the data does not give has the value 0, which callers can tell from a real
  // pressure or density.
  if (A.Form == TAncillary::None) return 0;
  const Extended tr = A.TRed > 0 ? A.TRed : Tc;
  const Extended ref = A.Ref != 0 ? A.Ref : Default;
  // At and above the reducing temperature theta is 0 or negative and the powers vanish. Without a
  // constant term the exponential forms and OnePlus then give ref itself, and Sum gives 0.
  const Extended theta = 1 - T / tr;
  Extended sum = 0;
  for (size_t k = 0; k < A.A.size(); ++k) sum += A.A[k] * AncillaryPower(theta, A.T[k]);
  // With ref 100, tr 400, T 300 and a single term 2 theta^0.5, theta is 0.25 and sum is 1: OnePlus
  // gives 200, Sum 100, Ln 100 e, and TcLn 100 exp(4/3), as it also multiplies the sum by tr/T.
  switch (A.Form) {
    case TAncillary::TcLn: return ref * Ex(tr / T * sum);
    case TAncillary::Ln: return ref * Ex(sum);
    case TAncillary::OnePlus: return ref * (1 + sum);
    case TAncillary::Sum: return ref * sum;
    default: return 0;
  }
}

}  // namespace kov
