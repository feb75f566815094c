// States given back by (h, v), (u, v), (s, v), (h, s) and (u, s) where the
// values along the search's path jump: wet states beside the end of an
// equation's own saturation line below Tc, and a liquid compressed at tens
// of MPa just below Tc, where the saturated liquid's density that starts
// the walk up the isotherm lies on a loop of the equation.
//
// Each pair's values are those the forward functions gave a state made
// from (T, P) or, wet, from (T, x) (written to 21 digits). The pair is
// asked back in a clean call and the answer is judged on its own forward
// values: they give the pair back, and its temperature is the state's to a
// part in 1E3 (past the end of the line, where the wet values jump between
// pieces, another temperature up to a tenth of a kelvin off can give the
// same pair).
#include "InversePairRoundTrip.h"

namespace kov {
namespace {

using InversePairsBesideLineEndTest = InversePairRoundTrip;

// Wet states beside the end of the equation's own saturation line, a
// fraction of a kelvin below Tc. Past the end the wet states come from the
// ancillary densities, refined where the isotherm allows, and their h or u
// along an isochore jumps up and down between pieces a few millikelvin
// wide; just below the end it rises steadily to the end and jumps down
// there. The search over the range closed its bracket on one of the jumps,
// and the state was refused as not converging.
TEST_F(InversePairsBesideLineEndTest, WetStatesBesideTheEndOfTheEquationsLineComeBack) {
  const TCase cases[] = {
      // Xenon, 1.5 mK and 72 mK past the end of its line.
      {"Xenon", 289.57059788L, kU, kV, 1e-3, -35.5371470283153017694L, 0.000839447721844436339069L},
      {"Xenon", 289.64105376L, kU, kV, 1e-3, -34.0171861727248168658L, 0.00089225715851563832159L},
      {"Xenon", 289.64105376L, kU, kS, 1e-3, -34.0171861727248168658L, -0.389868194908763396182L},
      // Xenon's saturated liquid 18 microkelvin past the end of its line:
      // another wet state of its entropy and volume lies 77 mK warmer.
      {"Xenon", 289.5690865L, kS, kV, 1e-3, -0.397860641688897009L, 0.000826741540660849572158L},
      // Krypton, 19 mK below the end of its line.
      {"Krypton", 209.13363178L, kH, kV, 1e-3, -46.5680298261628218964L, 0.000998349856421682562304L},
      {"Krypton", 209.13363178L, kU, kV, 1e-3, -52.0208872368217489154L, 0.000998349856421682562304L},
      {"Krypton", 209.13363178L, kU, kS, 1e-3, -52.0208872368217489154L, -0.698260338631764527725L},
      // Krypton's saturated vapour 0.14 K past the end of its line: the
      // quality of its entropy jumps from 0.78 to past 1 a few millikelvin
      // below it and comes back to 1 at the state itself.
      {"Krypton", 209.29061588L, kH, kS, 1e-3, -42.8314371260913592729L, -0.680538377713405774768L},
  };
  for (const TCase& c : cases) Check(c);
}

// A liquid compressed to 57 MPa, 1.1 K below Tc. From 37.11 K up the
// saturated liquid's density lies on a loop of the equation inside the
// dome, where its isotherm turns down a little above the saturation
// pressure: the walk along the isotherm toward the density of the
// entropy took that turn for the isotherm's dense end, found no state
// there, and the search along the isentrope closed on that step.
TEST_F(InversePairsBesideLineEndTest, CompressedLiquidJustBelowTcComesBackThroughInternalEnergyAndEntropy) {
  const TCase cases[] = {
      {"Deuterium", 37.2042318L, kU, kS, 1e-6, -93.5982929409077626173L, 3.77427708089973131564L},
  };
  for (const TCase& c : cases) Check(c);
}

}  // namespace
}  // namespace kov
