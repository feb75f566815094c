// States given back by a volume or a quality with h, u, s or P: (P, v),
// (h, v), (u, v), (s, v), (h, x), (u, x), (s, x) and (v, x).
//
// Each pair's values are those the forward functions gave a state made
// from (T, P) or, wet, from (T, x) (written to 21 digits: this close to Tc
// or to a range end a temperature written to ten digits would not make the
// same state again). The pair is asked back in a clean call (no state or
// saturated density remembered) and the answer is judged on its own
// forward values: they give the pair back, and its temperature is the
// state's (or, where the pair's values hardly change with the state, lies
// within a part in 1E3 of it, as the volume of a wet state near Tc that
// turns over with the temperature names two temperatures a few
// millikelvin apart).
#include "InversePairRoundTrip.h"

namespace kov {
namespace {

class InverseVolumeQualityPairsTest : public InversePairRoundTrip {
 protected:
  InverseVolumeQualityPairsTest() { LineEndRootsToo = true; }
};

// A state at the range's highest or lowest temperature, and wet states
// just above the lowest, come back through (P, v). A dilute vapour's
// pressure was settled to a part in 1E6 only, a part in 1E6 of its
// temperature beyond the highest one, which the range check refused;
// below the lowest temperature the saturation pressure is the ancillary's,
// above the equation's line there, so that a wet state 20 to 30 K colder
// had the pressure asked and the range check refused it.
TEST_F(InverseVolumeQualityPairsTest, StatesAtAndBesideTheRangeEndsComeBackThroughPressureAndVolume) {
  const TCase cases[] = {
      {"Propane", 623, kP, kV, 1e-8, 5.93268485991889838339L, 19.7987021956249515647L},
      {"Propane", 623, kP, kV, 1e-8, 9.56307676672065472626L, 12.2820414204578991814L},
      {"R143a", 650, kP, kV, 1e-8, 10.3125672244649567244L, 6.23538882212468951105L},
      {"R143a", 650, kP, kV, 1e-8, 26.7762843447626293549L, 2.40125211215643680034L},
      // The liquid at the lowest temperature, beside its saturation line.
      {"Hydrogen", 13.95L, kP, kV, 1e-8, 7.68009089022910339901L, 0.0130022991878642507535L},
      {"Isopentane", 201.20059959L, kP, kV, 1e-8, 0.398285051377894211606L, 22.6389562991369933873L},
      {"Isopentane", 207.89144106L, kP, kV, 1e-8, 0.704006404596421916323L, 11.1592448422221637112L},
      {"R116", 177.22002174L, kP, kV, 1e-8, 34.8513638385111821708L, 0.0785610376167563982989L},
      {"R116", 180.78338686L, kP, kV, 1e-8, 44.0370324699932436281L, 0.0372140678335988674371L},
  };
  for (const TCase& c : cases) Check(c);
}

// Wet states within a millikelvin of Tc come back through their quality
// and h, u, s or v. Just below the temperature where the equation's own
// saturation line ends (its critical point, a little below Tc) the
// saturated states' values change as the square root of the distance, and
// the value jumps there; the wet volume at a middle quality turns over
// with the temperature, so that a volume near its least value lies in no
// bracket of a grid; where the saturated liquid's ancillary density is
// refined at one temperature and not at the next the value jumps. Each
// came back as not converging.
TEST_F(InverseVolumeQualityPairsTest, WetStatesNearTcComeBackThroughTheirQuality) {
  const TCase cases[] = {
      {"Methanol", 513.3794588L, kH, kX, 1e-7, -210.93833453989966692L, 1},
      {"Toluene", 591.7488956L, kH, kX, 1e-7, 565.492768373190513864L, 0},
      {"Toluene", 591.7488956L, kU, kX, 1e-7, 551.402210287755791263L, 0},
      {"Toluene", 591.7488956L, kV, kX, 1e-7, 0.00341471520559077169592L, 0},
      {"CarbonDioxide", 304.12509469L, kV, kX, 1e-3, 0.00213121344626360711813L, 0.470348332668298896309L},
      {"R32", 351.2506512L, kV, kX, 1e-3, 0.00235751852309180365138L, 0.488781178781959479984L},
      {"R123", 456.8298769L, kV, kX, 1e-3, 0.00182517592756285661L, 1},
      {"Steam_IAPWS", 647.079624L, kV, kX, 1e-3, 0.00309384267497614443825L, 0.436475042919593936297L},
      {"Steam_IAPWS", 647.0840663L, kV, kX, 1e-3, 0.00309508497397183083712L, 0.438957798587907344068L},
      {"Xenon", 289.72798516L, kH, kX, 1e-3, -27.3670298432124048L, 0.492610497179666206868L},
      {"Xenon", 289.72798516L, kU, kX, 1e-3, -32.7914302682838761L, 0.492610497179666206868L},
      {"Xenon", 289.73133234L, kS, kX, 1e-3, -0.386686098023698378426L, 0.0942213353803852543544L},
      {"Xenon", 289.65338403L, kU, kX, 1e-3, -33.7116055746649559L, 0.387382061263739585488L},
      {"Xenon", 289.65338403L, kH, kX, 1e-3, -28.4644078934260723L, 0.387382061263739585488L},
      // Within a millikelvin of the equations' own critical points the
      // phase equilibrium's steps wander at the rounding of the terms and
      // never settled: the wet value flipped between two phases and one
      // state from one temperature to the next, and these were refused.
      {"R123", 456.8297117L, kV, kX, 1e-7, 0.00181936442619487723037L, 0.55659503168721824462L},
      {"Toluene", 591.7488984L, kS, kX, 1e-7, 1.12938579327331561008L, 0.10480390609076407904L},
      {"R152a", 386.409884077L, kH, kX, 1e-7, 477.269347030421707L, 0},
      {"Steam_IAPWS", 647.0958058712L, kU, kX, 1e-7, 2019.1725135832309L, 1},
  };
  for (const TCase& c : cases) Check(c);
}

// Xenon's (T, P) states a few millikelvin from Tc, inside the dome of the
// ancillary saturation line, are the equation's single phase; the wet
// state of their volume at their temperature is another state, whose
// values along the isochore jump where it meets the single phase at Tc.
// The single phase of the pair's values comes back, not a state on the
// jump nor none.
TEST_F(InverseVolumeQualityPairsTest, SinglePhasesInsideTheAncillaryDomeComeBackThroughTheirVolume) {
  const TCase cases[] = {
      {"Xenon", 289.69635833L, kP, kV, 1e-6, 5835.58736835412602018L, 0.000841509663296478374798L},
      {"Xenon", 289.73959658L, kP, kV, 1e-6, 5840.01292448935914114L, 0.000923878509975629567575L},
      {"Xenon", 289.73965791L, kP, kV, 1e-6, 5840.03991443361824842L, 0.000917066022590405562908L},
      {"Xenon", 289.737696L, kH, kV, 1e-6, -27.1728714707104254088L, 0.000934704084763034640778L},
      {"Xenon", 289.72163864L, kH, kV, 1e-6, -29.0563963620888227914L, 0.000880531214224141434506L},
      {"Xenon", 289.73959658L, kU, kV, 1e-6, -32.934461559810076222L, 0.000923878509975629567575L},
      {"Xenon", 289.73965791L, kU, kV, 1e-6, -33.1276645910415312203L, 0.000917066022590405562908L},
      {"Xenon", 289.737696L, kS, kV, 1e-6, -0.384229024881650398283L, 0.000934704084763034640778L},
      {"Xenon", 289.73969595L, kS, kV, 1e-6, -0.385510464938610988861L, 0.000923733334406721775687L},
      // (a wet state since xenon's line is its equation's own there)
      {"Xenon", 289.6867294L, kS, kV, 1e-6, -0.39175923803644914L, 0.000872395738674596819L},
  };
  for (const TCase& c : cases) Check(c);
}

// Where the equation's own saturation line ends short of Tc, a wet state
// between its end and Tc (the one state of the flattest isotherm there)
// comes back as itself. The wet value jumps at the end of the line, and
// the bracket closed on that jump gave its best point just below the end,
// where the saturated states come from a search that misses some
// temperatures: the forward functions did not give its value again.
TEST_F(InverseVolumeQualityPairsTest, WetStatesPastTheEndOfTheEquationsLineComeBackThroughTheirQuality) {
  const TCase cases[] = {
      {"HydrogenSulfide", 373.2229954L, kH, kX, 1e-6, -183.784416393114513957L, 1},
      {"HydrogenSulfide", 373.2229954L, kU, kX, 1e-6, -209.77556424810681L, 1},
      {"HydrogenSulfide", 373.2354125336L, kS, kX, 1e-6, -1.46660205067882801L, 1},
      {"R123", 456.8303965988L, kS, kX, 1e-6, 1.63390573238361349L, 1},
      // n-hexane's line ends 1.7 K below Tc: a bracket just below the end,
      // where the pairs settle only at the rounding of the terms and jump
      // with the last digits of T, is no root (the answer written out gave
      // a volume a part in 1E6 off); the state past the end is.
      {"n-Hexane", 507.34215L, kV, kX, 1e-6, 0.00522287340272882286L, 1},
      // Xenon's last 0.17 K below Tc, where its line is the pair of equal
      // areas (it was the pair at the vapour's spinodal; the values are
      // those of the line now): a wet state 85 mK into it. (At one quality the
      // wet values fall over the last tenth of a kelvin below that stretch
      // and rise again in it: a state whose values lie above those met
      // below, so that it is the only one of its pair.)
      {"Xenon", 289.65L, kH, kX, 1e-6, -28.484123334722986L, 0.387003433712153455115L},
      {"Xenon", 289.65L, kU, kX, 1e-6, -33.7284561076379178L, 0.387003433712153455115L},
      {"Xenon", 289.65L, kS, kX, 1e-6, -0.3887229609247885L, 0.387003433712153455115L},
      // Its saturated liquid 22 mK into that stretch. (By (u, x) and (v, x)
      // it is refused now: the wet values step where the pairs of equal
      // areas begin, 18 mK colder, and turn over beside it.)
      {"Xenon", 289.58760974L, kH, kX, 1e-6, -31.3969339209962398L, 0},
      {"Xenon", 289.58760974L, kS, kX, 1e-6, -0.398758574499622422L, 0},
  };
  for (const TCase& c : cases) Check(c);
}

// Xenon's saturated liquid keeps the critical density over the last
// millikelvins below Tc (its ancillary density is refined only above it):
// its volume at x = 0 is the same there at every temperature, nowhere
// crossed by the volume asked, and the walk over the range found no change
// of sign about it and refused a state that exists. Any temperature of
// that stretch gives the pair back.
TEST_F(InverseVolumeQualityPairsTest, AVolumeHeldAtTheCriticalOneComesBackThroughItsQuality) {
  const TCase cases[] = {
      {"Xenon", 289.7313078L, kV, kX, 1e-4, 0.00090991810737033667L, 0},
  };
  for (const TCase& c : cases) Check(c);
}

}  // namespace
}  // namespace kov
