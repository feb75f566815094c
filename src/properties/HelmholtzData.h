// Coefficient data of the equation-of-state fluids, and the one evaluator of
// the reduced Helmholtz energy built on them.
//
// Every fluid type keeps its constants and coefficient tables in a text file
// of the data folder, "fluids/<file>" (found through Program.ProgramDir like
// the other data files), read once per run and shared by every object of the
// type. A type's C++ class adds only what the file cannot say (its own
// routines for slots it overrides); everything else is this data.
//
// FILE FORMAT (version 1; later versions only add keywords)
// - Plain text, one item per line: KEYWORD followed by fields separated by
//   blanks or tabs. '#' starts a comment (to the end of the line); blank lines
//   are ignored. Keywords are read in any letter case. Numbers use '.' as the
//   decimal point and may carry an exponent (1.5E-3); "1/322" is also read (a
//   quotient of two numbers).
// - The header comment names the source of every table (publication, and
//   where values differ from it, why).
//
//   FLUID <name>                   the type's name (informative)
//   CONST <name> <value>           a constant; the names the engine uses:
//        Tc [K] (reducing temperature), Pc [kPa], vc [m^3/kg] (reducing
//        volume) or rhoc [kg/m^3] or rhocmolar [kmol/m^3] (then vc = 1/rhoc or
//        1/(rhocmolar Mw); give CONST Mw first), Mw [kg/kmol],
//        R [kJ/(kmol K)] (the gas constant of the equation), TMin, TMax [K],
//        PMax [kPa], TTriple [K], Dipole [debye], SigmaLJ [Angstrom],
//        EkLJ [K], HFusion [kJ/kmol] (absent or <= 0: not available),
//        PlotTLow, PlotTHigh [K], PseudoPure (0/1), RefIndex (the fluid-table
//        index whose reference option the type uses, when it is not the
//        object's own). Any other name is kept for the type's own routines
//        (THelmholtzData::Constant).
//
//   Ideal part phi0 (ln delta is always included; terms summed in file order):
//   IDEAL LEAD a1 a2               a1 + a2 tau
//   IDEAL LOGTAU a3                a3 ln tau
//   IDEAL POWER a t                a tau^t            (t real, may be negative)
//   IDEAL PE a b                   a ln(1 - exp(-b tau))   (Planck-Einstein)
//   IDEAL SHIFTEXP a b             a ln(2/3 + exp(b tau))
//   IDEAL TAULNTAU a               a (tau ln tau - tau)
//   Or, instead of the forms above, the ideal part from an ideal-gas heat
//   capacity cp0(T) (phi0 = ln(delta T/(delta0 T0)) + h0/(RT) - s0/R - 1 +
//   H(T)/(RT) - S(T)/R, H and S the integrals of cp0 and cp0/T from T0):
//   IDEAL CP0REF T0 P0 h0 s0 [MOLAR|MASS]   reference state (K, kPa; h0, s0
//                                  per kmol (default) or per kg)
//   IDEAL CP0UNIT R|MOLAR|MASS     cp0 as cp0/R (default), kJ/(kmol K) or
//                                  kJ/(kg K)
//   CP0 POWER c k                  c T^k             (k real; k = -1 allowed)
//   CP0 TAUPOWER c k               c tau^k           (tau = Tc/T)
//   CP0 EINSTEIN c u               c (u/T)^2 e^(u/T)/(e^(u/T) - 1)^2  (u in K)
//
//   Residual part phir (file order = evaluation order: polynomial,
//   exponential, Gaussian, non-analytic terms as the equation numbers them):
//   RES POLY n d t                 n delta^d tau^t
//   RES EXP n d t c                n delta^d tau^t exp(-delta^c)
//   RES SEXP n d t c g s           n delta^d tau^t exp(-g (s delta)^c)
//   RES GAUSS n d t alpha beta gamma eps
//                                  n delta^d tau^t exp(-alpha (delta-eps)^2
//                                                      - beta (tau-gamma)^2)
//   RES NONANALYTIC n a b A B C D beta
//                                  n Delta^b delta psi (IAPWS-95 form)
//   RES DAMPED n t gamma           n tau^t (exp(-gamma delta^2) - 1)
//   Exponents d, t, c may be real; integral values are evaluated by repeated
//   multiplication.
//
//   Ancillary saturation equations (theta = 1 - T/Tred, Tred = Tc unless
//   given; Ref = Pc for PSAT and 1/vc for the densities when 0):
//   ANC <which> <form> <Ref> [Tred]   which: PSAT, RHOL, RHOV; form:
//        TCLN     ln(X/Ref) = (Tred/T) sum a theta^t   (Wagner's form)
//        LN       ln(X/Ref) = sum a theta^t
//        ONEPLUS  X/Ref = 1 + sum a theta^t
//        SUM      X/Ref = sum a theta^t
//   ANCTERM <which> a t            one term of that equation
//   ANCREFINE <which> 0|1          RHOL/RHOV: move the ancillary density onto
//                                  the equation of state at the ancillary
//                                  pressure (RefineSatDensity); default 1
//   A type whose ancillary has another form overrides the slot (P_satAnc,
//   rho_satLiq, rho_satVap) and may keep its coefficients in an ARRAY.
//
//   Surface tension, sigma = sum c_i (1 - T/Tc)^e_i  [N/m]:
//   SIGMA TLow THigh c1 e1 [c2 e2 [c3 e3]]
//
//   Transport, the generic correlations (codes and blocks as the viscosity and
//   conductivity routines read them; T in K):
//   TRANSPORT VISCCODE <code>      e.g. 25: gas form 2, liquid form 5
//   TRANSPORT VISCGAS TLow THigh c0 c1 c2 c3
//   TRANSPORT VISCLIQ TLow THigh c0 c1 c2 c3
//   TRANSPORT CONDCODE <code>      e.g. 2.1: gas form 2, liquid form 1
//   TRANSPORT CONDGAS TLow THigh c0 c1 c2 c3
//   TRANSPORT CONDLIQ TLow THigh c0 c1 c2 c3
//   TRANSPORT HSVOL b0 b1 b2       hard-sphere close-packed volume (cm^3/mol)
//   TRANSPORT HSCOND r0 r1         hard-sphere conductivity roughness
//   TRANSPORT VISCFORM NONE|GENERIC|HS   the routine the data-driven slot 16
//   TRANSPORT CONDFORM NONE|GENERIC|HS   and slot 17 use (default NONE: no
//                                  data; a type with its own routine
//                                  overrides the slot)
//   (a missing block reads as "no data": lowest temperatures -1)
//
//   Any other table a type's own routine needs (its transport correlation,
//   an ancillary of another form, a second transport block):
//   ARRAY <name> v1 v2 ...         appends the values to the named table;
//                                  repeated lines continue it
//
// A malformed line, an unknown keyword, a missing required constant (Tc, Pc,
// vc, Mw, R, TMin, TMax, PMax) or a missing file makes the load fail with a
// message naming the file and line; the fluid then reports error 149.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Globals.h"

namespace kov {

// One term of the ideal part.
struct TIdealTerm {
  enum TForm : int { Lead, LogTau, Power, PlanckEinstein, ShiftExp, TauLnTau } Form = Lead;
  Extended A = 0, B = 0;  // coefficients (LEAD: a1, a2; POWER: a, t; PE/SHIFTEXP: a, b)
};

// One term of an ideal-gas heat capacity.
struct TCp0Term {
  enum TForm : int { Power, TauPower, Einstein } Form = Power;
  Extended C = 0, K = 0;
};

// One term of the residual part, all forms in one record.
struct TResidualTerm {
  enum TForm : int { Poly, Exp, ScaledExp, Gauss, NonAnalytic, Damped } Form = Poly;
  Extended N = 0;
  Extended D = 0, T = 0, C = 0;   // exponents of delta, tau; exponent inside exp(-delta^c)
  int ID = 0, IT = 0, IC = 0;     // the same as integers when integral
  bool DInt = false, TInt = false, CInt = false;
  Extended G = 1, S = 1;          // scaled exponential: exp(-g (s delta)^c)
  Extended Alpha = 0, Beta = 0, Gamma = 0, Eps = 0;  // Gaussian; DAMPED uses Gamma
  Extended NA = 0, NB = 0, NBigA = 0, NBigB = 0, NC = 0, ND = 0, NBeta = 0;  // non-analytic
  // The evaluator's working copy (PrepareEvaluator): the coefficients in
  // double precision, the products of exponents it needs, and where it finds
  // the powers: delta^d in the table of integral powers, tau^t as
  // tau^TWhole times the TFrac-th power of the data's tau root (TauRoot), the
  // factor exp(-P) of an exponential term as entry Factor of the data's list.
  struct TFast {
    double N = 0, D = 0, T = 0, C = 0;
    double DD1 = 0, TT1 = 0, C2 = 0;  // d (d - 1), t (t - 1), c^2
    double Alpha = 0, Beta = 0, Gamma = 0, Eps = 0;
    double NA = 0, NB = 0, NBigA = 0, NBigB = 0, NC = 0, ND = 0, NBeta = 0;
    bool DTab = false, TTab = false;
    int ID = 0, TWhole = 0, TFrac = 0, Factor = -1;
  } Fast;
};

// A factor exp(-Scale delta^C) shared by the exponential terms with the same
// exponent (and scale).
struct TExpFactor {
  double C = 0, Scale = 1;
  bool CInt = false;
  int IC = 0;
};

// An ancillary equation.
struct TAncillary {
  enum TForm : int { None, TcLn, Ln, OnePlus, Sum } Form = None;
  Extended Ref = 0;   // 0: the default reference (Pc or 1/vc)
  Extended TRed = 0;  // 0: Tc
  bool Refine = true;
  std::vector<Extended> A, T;
};

// A temperature-ranged block of four coefficients (transport).
struct TCorrelationBlock {
  Extended TLow = -1, THigh = -1;
  Extended C[4] = {0, 0, 0, 0};
};

struct THelmholtzData {
  std::string FileName;  // as given to the loader
  std::string FluidName;
  std::map<std::string, Extended> Constants;  // by upper-case name

  // Constants the engine reads (copied from Constants after the load).
  Extended Tc = 0, Pc = 0, vc = 0, Mw = 0, R = 0;
  Extended TMin = 0, TMax = 0, PMax = 0, TTriple = -999, Dipole = -999;
  Extended SigmaLJ = -999, EkLJ = -999, HFusion = -999;
  Extended PlotTLow = 0, PlotTHigh = 0;
  bool PseudoPure = false;
  int RefIndex = 0;  // 0: the object's own fluid index

  std::vector<TIdealTerm> Ideal;
  // Ideal part from a heat capacity (used when HasCp0).
  bool HasCp0 = false;
  Extended Cp0T0 = 0, Cp0P0 = 0, Cp0H0 = 0, Cp0S0 = 0;
  bool Cp0RefPerMass = false;
  int Cp0Unit = 0;  // 0 cp0/R, 1 kJ/(kmol K), 2 kJ/(kg K)
  std::vector<TCp0Term> Cp0;

  std::vector<TResidualTerm> Residual;
  // Largest non-negative integral exponents of delta and tau among the
  // residual terms (the evaluator tabulates the powers up to them).
  int MaxIntD = 0, MaxIntT = 0;
  // Set by PrepareEvaluator: the most negative integral power of tau
  // tabulated, the root of tau whose powers give the fractional exponents
  // (a power of two; 1 when every tabulated exponent is integral), the
  // distinct exponential factors, and whether some term needs logarithms.
  int MinIntT = 0, TauRoot = 1;
  std::vector<TExpFactor> Factors;
  bool NeedLogs = false;

  TAncillary PSat, RhoL, RhoV;

  // Surface tension (SigmaTLow < 0: no data).
  Extended SigmaTLow = -1, SigmaTHigh = -1;
  Extended SigmaCoef[3] = {0, 0, 0};
  Extended SigmaExp[3] = {1, 1, 1};

  // Generic transport block.
  Extended ViscCode = 0, CondCode = 0;
  TCorrelationBlock ViscGas, ViscLiq, CondGas, CondLiq;
  Extended HSVol[3] = {0, 0, 0};
  Extended HSCond[2] = {-999, 0};
  enum TTransportForm : int { TransportNone, TransportGeneric, TransportHS };
  TTransportForm ViscForm = TransportNone, CondForm = TransportNone;

  std::map<std::string, std::vector<Extended>> Arrays;  // by upper-case name

  // What the flash's scan of the isotherms above Tc found for the equation
  // of these data (a pure function of them, kept here so that the scan of
  // some two thousand pressures runs once per fluid type and run, not once
  // per object, that is per property call in a text): -1 not yet scanned,
  // 0 no loop, 1 loops; LoopBottom the lowest pressure at the bottom of a
  // loop (kPa). Entry [1] is for a type that evaluates its own terms.
  mutable int SupercriticalLoops[2] = {-1, -1};
  mutable Extended LoopBottom[2] = {0, 0};
  // The scan goes isotherm by isotherm only as far as a call needs it (a
  // loop at all, or one reaching down to a pressure): the isotherms done
  // so far, and whether a loop was met on them (LoopBottom then the lowest
  // bottom so far); SupercriticalLoops is set once all are done.
  mutable int LoopIsothermsDone[2] = {0, 0};
  mutable bool LoopSeen[2] = {false, false};
  // The temperature (K) from which the phase equilibrium of the equation
  // (the data's terms, or a type's own) is not found near Tc; -1 unknown.
  mutable Extended EquilibriumTop[2] = {-1, -1};
  // The temperature (K) from which the equilibrium found has no two
  // distinct phases (not found, or one density for both); -1 unknown.
  mutable Extended DistinctPhasesTop[2] = {-1, -1};
  // The equation's saturation line at fixed temperatures (K, kg/m^3), each
  // point found from its neighbour, so that a saturation at any temperature
  // starts between two solved points: downward from 0.9 Tc in steps of
  // 0.02 Tc to the lowest temperature (Below), and upward toward Tc at
  // distances 0.1 Tc 0.8^k (Above); built once per fluid type and run, a
  // pure function of the data. Built*: 0 not yet, 1 built.
  struct TSaturationNode {
    Extended T = 0, RhoL = 0, RhoV = 0;
  };
  mutable std::vector<TSaturationNode> SaturationBelow[2], SaturationAbove[2];
  // The temperature of Above's first point whose pair settled only at the
  // rounding of the terms (-1: none), from which on toward Tc the table's
  // start may settle on none.
  mutable Extended SaturationNoisyFrom[2] = {-1, -1};
  mutable int SaturationBuilt[2][2] = {{0, 0}, {0, 0}};
  // Below is continued down only as far as a search asks: the number of
  // the next step, and whether the part is complete.
  mutable int SaturationBelowNext[2] = {1, 1};
  mutable bool SaturationBelowDone[2] = {false, false};
  // The highest saturation pressure of the equation's line (kPa), which
  // near Tc can lie above Pc; -1 not yet known.
  mutable Extended LineTopPressure[2] = {-1, -1};
  // The file's bytes hashed (64-bit FNV-1a): the stored line ends below
  // belong to one content of the file.
  uint64_t TextHash = 0;
  // The ideal part's terms at the last tau: a density search along an
  // isotherm asks at one tau many times, and every term but ln(delta)
  // depends on tau alone (the exponentials and logarithms are the cost).
  // Kept per piece (value, first and second tau derivative) as asked.
  struct TPhi0Memo {
    Extended Tau = -1;
    bool Val = false, T = false, TT = false;
    std::vector<Extended> ValTerms;  // each term's share of the value, in the terms' order
    Extended SumT = 0, SumTT = 0;
    bool Cp0 = false;  // the heat-capacity form: its integrals at T = Tc / tau
    Extended H = 0, S = 0, Cp = 0;
  };
  mutable TPhi0Memo Phi0Memo;

  // A constant by name (any case), or Default when the file has none.
  Extended Constant(const std::string& Name, Extended Default = 0) const;
  // A named table (any case); an empty one when the file has none.
  const std::vector<Extended>& Array(const std::string& Name) const;
};

// Reads Text (the content of a data file named FileName, for messages).
// Returns the data, or nullptr with Error set to "<file>, line <n>: <why>".
std::shared_ptr<const THelmholtzData> ParseHelmholtzData(const std::string& Text,
                                                         const std::string& FileName,
                                                         std::string& Error);
// The data of file Name in the fluids folder of the data folder
// (Program.ProgramDir + "fluids/"), read once and kept; nullptr and Error on
// failure (retried at the next call).
std::shared_ptr<const THelmholtzData> LoadHelmholtzData(const std::string& Name, std::string& Error);
// Forgets every loaded file (tests; a changed data folder).
void ForgetHelmholtzData();

// The ends of an equation's own saturation line near Tc (EquilibriumTop,
// DistinctPhasesTop and LineTopPressure of THelmholtzData) are searches of
// many phase equilibria, tens of milliseconds for some fluids: they are
// kept in "line-ends.txt" of the fluids folder, one line per file and
// evaluation (own 0: the data's terms, 1: a fluid type's own),
//   <file> <own> <hash of the file, 16 hex digits> <EquilibriumTop K>
//   <DistinctPhasesTop K> <LineTopPressure kPa>
// the numbers as hexadecimal floating point, -1 where not searched. A data
// file whose hash differs (edited) has its ends searched again. The line of
// D for evaluation Own, as that file holds it:
std::string LineEndsLine(const THelmholtzData& D, int Own);
// The stored ends of D for evaluation Own from the file at Path (true when
// a line for D's file and hash is there).
bool StoredLineEnds(const std::string& Path, const THelmholtzData& D, int Own, Extended Out[3]);

// ---- The evaluator ---------------------------------------------------------

// Fills the evaluator's working copy of the residual terms (the parser calls
// it; a program that edits Residual calls it again).
void PrepareEvaluator(THelmholtzData& D);

// Flags and outputs of a one-pass evaluation, in the order value, delta,
// delta-delta, tau, tau-tau, delta-tau.
enum THelmholtzOutput : int { hoValue = 0, hoD = 1, hoDD = 2, hoT = 3, hoTT = 4, hoDT = 5 };
constexpr unsigned HelmholtzFlag(THelmholtzOutput o) { return 1u << o; }

// phi0 and the requested derivatives at (Tau, Delta). Every output is set to
// 0, then only the requested ones are accumulated (the delta-tau output is
// always 0). For an ideal part from a heat capacity, Tc and R of the data are
// used; the delta-delta output is -1/delta^2 either way.
void EvalPhi0(const THelmholtzData& D, unsigned Flags, Extended Out[6], Extended Tau, Extended Delta);
// phir and the requested derivatives at (Tau, Delta), same protocol. Exponential
// factors whose exponent is beyond 700 in magnitude count as 0. The sums are
// in double precision (extended where a term leaves the double range);
// Precise sums them in extended precision always, for difference quotients,
// which magnify the rounding of the sums by the inverse of their step.
void EvalPhiR(const THelmholtzData& D, unsigned Flags, Extended Out[6], Extended Tau, Extended Delta,
              bool Precise = false);

// Base^Exponent, 0 for a base of 0 or below (as PowerOf), in double
// precision: by multiplication and one square root when twice the exponent is
// a whole number (the ancillaries' exponents mostly are), else through the
// logarithm.
Extended AncillaryPower(Extended Base, Extended Exponent);

// The value of an ancillary equation at T (K); Default is the reference used
// when the equation's Ref is 0. Returns 0 for an equation of form None.
Extended EvalAncillary(const TAncillary& A, Extended T, Extended Tc, Extended Default);

}  // namespace kov
