// Cost of the inverse property calls that once took hundreds of millions of
// instructions: states from (u, s), (h, s) and (P, s) near saturation, near
// the critical point and in the dense liquid, for equation-of-state fluids,
// the "_mh" family and a blend. Each call goes through the property slot as
// an equation's call reaches it, with every state cache and every memo of
// the "_mh" family's volumes and liquids emptied, so every iteration solves
// as a first call does. Units K, kPa, kJ, mass basis; the second values are the
// fluids' own (reference states as built).
//
// Instructions per call, by hand (one iteration of each state):
//   KOV_BENCH_ONCE=1 valgrind --tool=callgrind --toggle-collect='*SolveInverseState*' \
//     build/bin/kov_bench --benchmark_filter='InverseState/NAME(/iterations:1)?$'
// (valgrind computes the 80-bit reals in double precision: a state on the
// edge of a line may not solve there; its time is the benchmark's).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"
#include "properties/PropertyState.h"
#include "properties/SteamNBS.h"

namespace {

struct TInverseState {
  const char* Name;
  const char* Fluid;
  int Slot;
  int32_t Kind1;
  double Value1;
  int32_t Kind2;
  double Value2;
  // When FromT > 0: the two values are those of the state (T = FromT,
  // FromKind = FromValue), taken at the start.
  double FromT = 0;
  int32_t FromKind = 0;
  double FromValue = 0;
};

constexpr int32_t kT = 1, kP = 2, kH = 3, kU = 4, kS = 5, kV = 6, kX = 7;

const TInverseState InverseStates[] = {
    // Saturated ammonia vapour at 124 C, and a state beside it.
    {"AmmoniaUSVapour", "Ammonia", kov::slotTemperature, kU, 1233.064830325747, kS, 4.071997543410766},
    {"AmmoniaUS", "Ammonia", kov::slotTemperature, kU, 1197.2911706948387, kS, 3.9465435701213245},
    // Compressed liquids of R410A and R22_mh near the critical temperature,
    // by their u and s (the pairs first timed here lay on the saturated
    // liquid of the model as it was, with the vapour volume's estimate
    // below Tc; that line has moved, and they name no state now).
    {"R410AUS", "R410A", kov::slotTemperature, kU, 0, kS, 0, 331.35, kP, 5000},
    {"R410AUSNearTc", "R410A", kov::slotTemperature, kU, 0, kS, 0, 343.2, kP, 5555.2},
    // Krypton's saturated vapour 1.5 K below its critical temperature (the
    // pair first timed here, h = -35.00887, s = -0.64226, lay on the
    // saturated vapour of krypton's equation before its refit; it names no
    // state now: it falls between the dome and the vapour of the equation).
    {"KryptonHS", "Krypton", kov::slotTemperature, kH, 0, kS, 0, 208, kX, 1},
    {"KryptonHSQuality", "Krypton", kov::slotQuality, kH, 0, kS, 0, 208, kX, 1},
    {"R22mhUS", "R22_mh", kov::slotTemperature, kU, 0, kS, 0, 364.54, kP, 6000},
    // Ammonia liquid at 300 K, 89 MPa; krypton wet (x = 0.5) 0.5 K below
    // its critical temperature.
    {"AmmoniaUSLiquid89MPa", "Ammonia", kov::slotTemperature, kU, 0, kS, 0, 300, kP, 89000},
    {"KryptonPSWetNearTc", "Krypton", kov::slotTemperature, kP, 0, kS, 0, 209.0, kX, 0.5},
    // Cold compressed ammonia liquid (the round-trip sweep's slowest).
    {"AmmoniaUSColdLiquid", "Ammonia", kov::slotTemperature, kU, -97.09212880219718, kS, -0.24257142854216443},
    {"AmmoniaUSColdLiquid2", "Ammonia", kov::slotTemperature, kU, -64.068755961237827, kS, -0.085427880546507406},
    // Ammonia liquid just above its triple point (196 K) by (h, s): its first
    // call builds the saturation table up to Tc, whose last points check
    // the isotherm's loops with many evaluations of the residual terms.
    {"AmmoniaHSColdLiquid", "Ammonia", kov::slotTemperature, kH, -141.0241202612315, kS, -0.46074795529132834},
    // Supercritical R404A just above its critical point (7 K and 1 % of
    // Pc above), by (h, s) and (u, s); R410A just below Tc by (h, s) and
    // (u, s); xenon and krypton near their critical points by (h, s).
    {"R404AHSNearTc", "R404A", kov::slotPressure, kH, 241.9229, kS, 0.784014},
    {"R404AUSNearTc", "R404A", kov::slotPressure, kU, 0, kS, 0, 352.206444685063901, kP, 3773.57907330660741},
    {"R410AHSNearTc", "R410A", kov::slotTemperature, kH, 0, kS, 0, 345.2552276, kP, 5250.307743},
    {"R410AUSBelowTc", "R410A", kov::slotTemperature, kU, 0, kS, 0, 345.1113954, kP, 5019.532428},
    {"XenonHSNearTc", "Xenon", kov::slotTemperature, kH, 0, kS, 0, 279.6909021, kP, 4722.767067},
    {"KryptonHSNearTc", "Krypton", kov::slotTemperature, kH, 0, kS, 0, 212.9880099, kP, 5994.679834},
    // Water (1984): compressed liquids by (u, s) and (h, s) at 34 and 218 MPa,
    // a cold liquid at 66 MPa by (T, u), a liquid beside the saturation line
    // by (s, v), hot compressed water by (T, h), a vapour at 6 kPa by (h, v)
    // and one beside its dew line at 14 MPa by (u, s).
    {"SteamUSLiquid34MPa", "Steam", kov::slotTemperature, kU, 0, kS, 0, 379.3993004, kP, 33873.53169},
    {"SteamHSLiquid34MPa", "Steam", kov::slotTemperature, kH, 0, kS, 0, 379.3993004, kP, 33873.53169},
    {"SteamUSLiquid218MPa", "Steam", kov::slotTemperature, kU, 0, kS, 0, 462.0172842, kP, 218203.3737},
    {"SteamTUColdLiquid", "Steam", kov::slotPressure, kT, 276.8167986, kU, 0, 276.8167986, kP, 65819.57886},
    {"SteamSVLiquidBesideSaturation", "Steam", kov::slotTemperature, kS, 0, kV, 0, 316.3316907, kP, 8.732150891},
    {"SteamTHHotLiquid", "Steam", kov::slotPressure, kT, 535.0888, kH, 0, 535.0888, kP, 9677.86},
    {"SteamHVVapour6kPa", "Steam", kov::slotTemperature, kH, 0, kV, 0, 1163.305812, kP, 6.08476436},
    {"SteamUSVapour14MPa", "Steam", kov::slotTemperature, kU, 0, kS, 0, 610.0326283, kP, 14031.94113},
    // R404A (Tc 345.30 K) within a few kelvin of its critical point by (h, s)
    // and (u, s): wet, and single-phase beside the dome and just above it
    // (the single-phase ones took 10 to 18 ms when first timed here).
    {"R404AHSVapour0p995Tc", "R404A", kov::slotTemperature, kH, 0, kS, 0, 343.5723, kP, 3562.20},
    {"R404AUSVapourAtTc", "R404A", kov::slotTemperature, kU, 0, kS, 0, 345.30, kP, 3698.72},
    {"R404AHSAtTc", "R404A", kov::slotTemperature, kH, 0, kS, 0, 345.30, kP, 3698.72},
    {"R404AUSAbove", "R404A", kov::slotTemperature, kU, 0, kS, 0, 355.659, kP, 4483.45},
    {"R404AHSWet0p98Tc", "R404A", kov::slotTemperature, kH, 0, kS, 0, 338.39, kX, 0.5},
    {"R404AUSWet0p98Tc", "R404A", kov::slotTemperature, kU, 0, kS, 0, 338.39, kX, 0.5},
    {"R404AHSWet0p99Tc", "R404A", kov::slotPressure, kH, 0, kS, 0, 341.85, kX, 0.2},
    {"R404AUSWet0p99Tc", "R404A", kov::slotPressure, kU, 0, kS, 0, 341.85, kX, 0.8},
    {"R404AHSWet0p995Tc", "R404A", kov::slotQuality, kH, 0, kS, 0, 343.57, kX, 0.9},
    {"R404AUSWet0p995Tc", "R404A", kov::slotQuality, kU, 0, kS, 0, 343.57, kX, 0.1},
    // Wet steam near its dew line at 13.95 MPa (x = 0.989) by (h, s).
    {"SteamHSWetNearDewLine", "Steam", kov::slotTemperature, kH, 2626.950073760492, kS, 5.355457306056862},
    // Water (1984) searches that ask for a saturation at every trial
    // temperature: (s, x) at x = 0.52, where s has two saturation
    // temperatures (45 C and 361 C) and the secant stalls between them, the
    // saturated vapour at 372 C by (h, v), wet steam near Tc by (h, s), a
    // dense liquid at 1 GPa by (h, v) (its isochore falls before it rises)
    // and states beside the dome 0.2 K below Tc by (T, u) and (P, h).
    {"SteamSXTwoTemperatures", "Steam", kov::slotTemperature, kS, 4.56201049670494203792, kX, 0.521319755056143474548},
    {"SteamSXNearTc", "Steam", kov::slotTemperature, kS, 4.52534746360810617065, kX, 0.538325388487703060392},
    {"SteamHVSaturatedVapourNearTc", "Steam", kov::slotTemperature, kH, 2271.15686680518051843, kV,
     0.00434648015372399650195},
    {"SteamHSWetNearTc", "Steam", kov::slotTemperature, kH, 2108.37018318595291277, kS, 4.4439682224910327696},
    {"SteamHVDenseLiquid1GPa", "Steam", kov::slotTemperature, kH, 0, kV, 0, 293.75752207, kP, 983759.2661},
    {"SteamTUBesideDomeNearTc", "Steam", kov::slotPressure, kT, 646.9642797, kU, 0, 646.9642797, kP, 22012.33167},
    {"SteamPHBesideDomeNearTc", "Steam", kov::slotTemperature, kP, 22012.33167, kH, 2165.25977548953922},
    // Wet states within a millikelvin or two of the critical temperature by
    // (h, s) and (u, s) (ammonia 0.45 mK, deuterium 2 mK below Tc; they took
    // seconds when each trial temperature searched the saturation afresh),
    // and xenon and krypton by (u, s) and (h, s) near and above Tc.
    {"AmmoniaHSWetNearTc", "Ammonia", kov::slotTemperature, kH, 1137.14265228299261645, kS, 3.59837204417333315258},
    {"DeuteriumUSWetNearTc", "Deuterium", kov::slotTemperature, kU, 65.3551744690735299109, kS, 9.41388029194513361111},
    {"XenonUSAboveTc", "Xenon", kov::slotTemperature, kU, -20.67142593178489, kS, -0.33092897962188095},
    {"XenonHSLiquidNearTc", "Xenon", kov::slotTemperature, kH, -31.9042419776460945691, kS, -0.400545009379360670215},
    {"KryptonUSNearTc", "Krypton", kov::slotTemperature, kU, -45.2619000385138982277, kS, -0.659513691698181291523},
    {"MethanolUSAtTMax", "Methanol", kov::slotTemperature, kU, 234.757699399781237862, kS, -0.145240902264482047281},
    // Equation-of-state fluids by a volume or a quality with h, u, s or P.
    // Within a few hundredths of a kelvin of Tc, where the saturated states
    // are searched afresh at each temperature: xenon by (s, v) and (P, v)
    // (a wet state just above the end of its equation's saturation line),
    // krypton by (h, v) and (P, v), xenon by (u, x), methanol's saturated
    // vapour 0.5 mK below Tc by (h, x), deuterium and carbon dioxide by
    // (v, x) (the volume a wet state has at its least).
    {"XenonSVNearTc", "Xenon", kov::slotTemperature, kS, -0.383366205312214452464, kV, 0.000944538137533608055547},
    {"XenonPVNearTc", "Xenon", kov::slotTemperature, kP, 5820.77697592787487313, kV, 0.000828530477086222673633},
    {"KryptonHVNearTc", "Krypton", kov::slotTemperature, kH, -49.9563859093097933674, kV, 0.000905355337201509456845},
    // A krypton liquid 0.37 K below Tc at a pressure above the top of its
    // equation's saturation line: the saturation temperature's steps press
    // against the line's end.
    {"KryptonPHLiquidAboveLineTop", "Krypton", kov::slotTemperature, kP, 5464.66178432482026395, kH, -49.3523278139269109994},
    {"KryptonPVNearTc", "Krypton", kov::slotTemperature, kP, 5476.43397826720532473, kV, 0.000910687241953374244253},
    {"XenonUXNearTc", "Xenon", kov::slotTemperature, kU, -24.711491171338222872, kX, 0.950788665553561229693},
    {"MethanolHXNearTc", "Methanol", kov::slotTemperature, kH, -210.93833453989966692, kX, 1},
    // Methanol's saturated vapour 0.53 mK below Tc by (u, x), where the
    // equation's saturation line nears its own critical point (its first
    // call pays the search for the line's end).
    {"MethanolUXVapourAtLineTop", "Methanol", kov::slotTemperature, kU, -240.277028640596128584, kX, 1},
    // Ethylene's saturated vapour 1.1 mK below Tc by (u, x) and (v, x),
    // above the end of its equation's own line, where each state is the
    // flattest one of its isotherm; methanol's by (v, x) 2.7 mK below Tc.
    {"EthyleneUXSatVapourNearTc", "Ethylene", kov::slotTemperature, kU, -283.915047829619729691, kX, 1},
    {"EthyleneVXSatVapourNearTc", "Ethylene", kov::slotTemperature, kV, 0.00465927593760713950527, kX, 1},
    {"MethanolVXSatVapourNearTc", "Methanol", kov::slotTemperature, kV, 0.00361141519074039753353, kX, 1},
    // Wet states within a part in 1E5 of Tc by their quality, from a scan
    // of every fluid's wet states near Tc: methanol's saturated vapour
    // 0.5 mK below Tc, 23 microkelvin below the end of its equation's own
    // line (where the phase equilibrium's steps wander at the rounding of
    // the terms), ethylene at x = 0.7 3 mK below Tc, carbon dioxide's and
    // water's (IAPWS) saturated liquids 0.9 mK and 0.2 mK below Tc.
    {"MethanolVXSatVapourAtOwnCriticalPoint", "Methanol", kov::slotTemperature, kV, 0.00355824336755325521, kX, 1},
    {"EthyleneVXWetNearTc", "Ethylene", kov::slotTemperature, kV, 0.00466481975228284261, kX, 0.7},
    {"CarbonDioxideHXSatLiquidNearTc", "CarbonDioxide", kov::slotTemperature, kH, -177.813519163043572, kX, 0},
    {"SteamIAPWSHXSatLiquidNearTc", "Steam_IAPWS", kov::slotTemperature, kH, 2084.26306804646862, kX, 0},
    {"DeuteriumVXNearTc", "Deuterium", kov::slotTemperature, kV, 0.0217044474700489823385, kX, 0.559938117057195094972},
    {"CarbonDioxideVXNearTc", "CarbonDioxide", kov::slotTemperature, kV, 0.00213121344626360711813, kX,
     0.470348332668298896309},
    // Krypton's saturated vapour by (h, x) 20 mK below Tc, wet krypton by
    // (v, x) and wet xenon by (h, x) 3 mK below Tc: past the end of their
    // equations' own saturation lines, where a quality's wet states are
    // searched on a grid (the first one also finds where that line ends).
    {"KryptonHXSatVapourNearTc", "Krypton", kov::slotTemperature, kH, -42.7696889599935869686, kX, 1},
    {"KryptonVXNearTc", "Krypton", kov::slotTemperature, kV, 0.00106173514241249757852, kX, 0.420431828834662901784},
    {"XenonHXNearTc", "Xenon", kov::slotTemperature, kH, -26.8727944892416740121, kX, 0.950486579109659390774},
    // Equation-of-state fluids by a pressure or a temperature with h, u or s.
    // Methanol liquid 3 mK below Tc at a pressure just above Pc, where its
    // saturation temperature lies past the equation's own critical point;
    // dense xenon, helium far above Pc, and deuterium compressed near Tc
    // (its h taken twice on the isotherm).
    {"MethanolPSNearTc", "Methanol", kov::slotTemperature, kP, 8215.90753784539316484, kS, -1.22948768695565083882},
    {"MethanolPHNearTc", "Methanol", kov::slotTemperature, kP, 8215.90753784539316484, kH, -226.433182265800314131},
    {"XenonPHDense", "Xenon", kov::slotTemperature, kP, 52857.1791004292616805, kH, 58.1199622874981529572},
    {"HeliumPHFarAbovePc", "Helium", kov::slotTemperature, kP, 69604.4692111761759961, kH, 1550.71108823018109513},
    {"DeuteriumTHCompressedNearTc", "Deuterium", kov::slotPressure, kT, 37.437798645, kH, 300.627816668033286507},
    // Equation-of-state fluids by (h, s) and (u, s).
    // Hydrogen at its lowest temperature and highest pressure: the search
    // along the isentrope walks densities on one isotherm.
    {"HydrogenUSColdAtPMax", "Hydrogen", kov::slotTemperature, kU, 212.714742159357199883, kS, 10.7468654441619268849},
    // A wet deuterium state 1.2 K below Tc (once hundreds of volume trials,
    // then refused), wet methanol and methanol just above Tc (each
    // saturated state within a part in 1E6 of Tc is costly), and krypton's
    // saturated vapour and a wet state within 2 mK of Tc, where its
    // saturated states give out.
    {"DeuteriumUSWetNearTc2", "Deuterium", kov::slotTemperature, kU, 102.794105043436051, kS, 10.8371270504442338},
    // Deuterium's liquid at 12.5 MPa 0.85 K below Tc (the slowest of a sweep).
    {"DeuteriumUSLiquidNearTc", "Deuterium", kov::slotTemperature, kU, -56.9269907295966851278, kS, 5.54211096832845260445},
    {"MethanolUSWetAtTc", "Methanol", kov::slotTemperature, kU, -240.193439766210045647, kS, -1.19930522289570291481},
    {"MethanolUSAboveTc", "Methanol", kov::slotTemperature, kU, -309.076459401639268981, kS, -1.34776954803488241603},
    {"KryptonUSVapourAtLineEnd", "Krypton", kov::slotTemperature, kU, -48.8288174496153793668, kS, -0.680312657643436073239},
    {"KryptonUSWetPastLineEnd", "Krypton", kov::slotTemperature, kU, -48.8285625540023178019, kS, -0.680311440562646528455},
    // The "_mh" family and its blends.
    // States within a kelvin of Tc that pairs once answered with another
    // state or refused: an R410A liquid by (T, h) and a vapour by (T, u),
    // blend wet states by (u, s), (h, v) and (u, v), liquids above Pc of
    // R407C by (h, s) and of R507A by (h, v).
    {"R410ATHLiquidBelowTc", "R410A", kov::slotPressure, kT, 344.9011712019, kH, 0, 344.9011712019, kP, 4912.477829},
    {"R410ATUVapourBelowTc", "R410A", kov::slotPressure, kT, 345.2727001495, kU, 0, 345.2727001495, kP, 4946.171073},
    {"R404AUSWetBelowTc", "R404A", kov::slotTemperature, kU, 0, kS, 0, 345.29905825, kX, 0.03955358943},
    {"R404AHVWetBelowTc", "R404A", kov::slotTemperature, kH, 0, kV, 0, 345.29949018, kX, 0.3310282798},
    {"R410AUVWet1KBelowTc", "R410A", kov::slotTemperature, kU, 0, kV, 0, 343.99945097, kX, 0.6367230988},
    {"R407CHSLiquidAbovePc", "R407C", kov::slotTemperature, kH, 0, kS, 0, 359.37351038, kP, 4606.524009},
    {"R507AHVLiquidAbovePc", "R507A", kov::slotTemperature, kH, 0, kV, 0, 343.88788121, kP, 3761.501559},
    // Saturated vapours within 0.1 K of Tc by (u, s) and (h, v), and vapours
    // 0.1 to 1 K below Tc by (h, s) and (u, s) whose volume of (T, P) is the
    // corresponding-states estimate (each took 0.5 to 3 s in the searches
    // of the vapour along the isentrope or the isochore and then along T).
    {"R11USSatVapourNearTc", "R11", kov::slotTemperature, kU, 0, kS, 0, 471.128228, kX, 1},
    {"R22mhHVSatVapourNearTc", "R22_mh", kov::slotTemperature, kH, 0, kV, 0, 369.07811396, kX, 1},
    {"AmmoniamhHVSatVapourNearTc", "Ammonia_mh", kov::slotTemperature, kH, 0, kV, 0, 405.4156319, kX, 1},
    {"AmmoniamhHSVapourNearTc", "Ammonia_mh", kov::slotTemperature, kH, 0, kS, 0, 404.8338606, kP, 11192.12491},
    {"R22mhUSVapourNearTc", "R22_mh", kov::slotTemperature, kU, 0, kS, 0, 368.4895741, kP, 4919.345728},
    // A vapour 0.06 K below Tc by (u, s) where the two-phase iteration
    // stalls on the model's step, and a blend's vapour by (h, v).
    {"R11USVapourNearTc", "R11", kov::slotTemperature, kU, 0, kS, 0, 471.1168758, kP, 4407.090249},
    {"R410AHVVapourNearTc", "R410A", kov::slotTemperature, kH, 0, kV, 0, 345.19923045, kP, 4922.379668},
    // Still slow: an R11 wet state 3 mK below Tc by (u, s), a dense
    // R134a_mh beside Tc by (u, s), and a wet R410A 0.4 K below Tc by a
    // pressure with h.
    {"R11USWetNearTc", "R11", kov::slotTemperature, kU, 0, kS, 0, 471.1482297, kX, 0.7790561711},
    {"R134amhUSDenseNearTc", "R134a_mh", kov::slotTemperature, kU, 0, kS, 0, 374.7185367, kP, 4863.351793},
    {"R410APHWetNearTc", "R410A", kov::slotTemperature, kP, 4917.715591, kH, 0, 344.96149487, kX, 0.8690969995},
    // Near Tc by pairs without a pressure, each as its forward calls gave
    // it: an R11 saturated vapour 15 mK below Tc by (u, s), whose zero sits
    // beside the step of the vapour's volume; R410A vapours 1 mK below Tc by
    // (u, s) and beside the dew line by (s, v), found along T over the
    // isotherms' pressures; an R22_mh liquid at 3 Pc 0.6 K below Tc by (T, h).
    {"R11USSatVapour15mKBelowTc", "R11", kov::slotTemperature, kU, 254.088785606734420042, kS, 0.724249149459562091774},
    {"R410AUSVapour1mKBelowTc", "R410A", kov::slotTemperature, kU, 212.4915648976266076, kS, 0.734495432499674661146},
    {"R410ASVVapourBesideDewLine", "R410A", kov::slotTemperature, kS, 0.734566015879258435916, kV, 0.00204476376622436815283},
    {"R22mhTHLiquidAt3Pc", "R22_mh", kov::slotPressure, kT, 368.5444313752526800443, kH, 216.316431013488142746},
    // An R410A dense fluid at 1.5 Pc 12 mK above Tc by (u, s), as a sweep drew it.
    {"R410AUSDenseAboveTc", "R410A", kov::slotTemperature, kU, 162.158502137537997398, kS, 0.575532560788740241685},
};

__attribute__((noinline)) kov::Extended SolveInverseState(kov::TFluid& F, const TInverseState& S) {
  kov::Program.LastFluidState[10] = -1;
  kov::Properties.MH.LastCode = -99;
  kov::Properties.MH.VolumeMemo.fill({});
  kov::Properties.MH.LiquidOfEntropy = {};
  kov::Workspace.SteamLastState[kov::SteamStateValid] = 0;
  kov::Run.ErrorCode = 0;
  kov::Extended a[3] = {S.Value1, S.Value2, 0};
  return kov::CallFluidSlot(F, S.Slot, a);
}

void SolveInverse(benchmark::State& state, const TInverseState* S) {
  static bool started = false;
  if (!started) {
    kov::StartBatchEngine(kov::FindDataFolder(""));
    started = true;
  }
  // K, kPa, kJ, mass.
  kov::Settings.UnitSystem.System = 0;
  kov::Settings.UnitSystem.TempScale = 1;
  kov::Settings.UnitSystem.PressureUnit = 0;
  kov::Settings.UnitSystem.EnergyUnit = 1;
  kov::Settings.UnitSystem.Basis = 0;
  kov::Settings.PropertyUnitConversion = 1;
  auto f = kov::CreateFluidObject(kov::FindFluidIndex(S->Fluid));
  if (!f) {
    state.SkipWithError("no such fluid");
    return;
  }
  TInverseState given = *S;
  f->ArgCount = 2;
  kov::Run.ErrorCode = 0;  // not an error left by the benchmark before
  if (S->FromT > 0) {
    const int slotOf[7] = {0, kov::slotTemperature, kov::slotPressure, kov::slotEnthalpy, kov::slotIntEnergy,
                           kov::slotEntropy, kov::slotVolume};
    f->ArgKind[1] = kT;
    f->ArgKind[2] = S->FromKind;
    for (const auto& [kind, value] : {std::pair{S->Kind1, &given.Value1}, std::pair{S->Kind2, &given.Value2}}) {
      if (kind == kT) continue;  // the state's own temperature, given
      kov::Program.LastFluidState[10] = -1;
      kov::Extended a[3] = {S->FromT, S->FromValue, 0};
      *value = static_cast<double>(kov::CallFluidSlot(*f, slotOf[kind], a));
    }
    if (kov::Run.ErrorCode > 0) {
      state.SkipWithError("the state to start from did not solve");
      return;
    }
  }
  f->ArgKind[1] = S->Kind1;
  f->ArgKind[2] = S->Kind2;
  int32_t err = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SolveInverseState(*f, given));
    err = kov::Run.ErrorCode;
  }
  if (err > 0) state.SkipWithError(("error " + std::to_string(err)).c_str());
}

const bool Registered = [] {
  const bool once = std::getenv("KOV_BENCH_ONCE") != nullptr;
  for (const TInverseState& s : InverseStates) {
    auto* b = benchmark::RegisterBenchmark((std::string("InverseState/") + s.Name).c_str(), SolveInverse, &s);
    b->Unit(benchmark::kMillisecond);
    if (once) b->Iterations(1);
  }
  return true;
}();

}  // namespace
