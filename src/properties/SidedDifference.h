// A derivative of a property along one input by difference quotients over
// neighbouring states that belong to the state's own phase.
//
// A neighbour a small step away can lie across the saturation line, the
// melting line or a range limit of the substance: its value then belongs to
// another phase (the liquid's slope given to a vapour a hundredth of a degree
// above saturation, the latent heat of ice divided by the step) or it has
// none. Such a neighbour is never used: the quotient is taken on the side
// that stays in the state's phase, and central where both sides do.
#pragma once

#include <functional>

#include "core/Numbers.h"

namespace kov {

// One neighbour of a difference quotient: its value, and whether it may be
// used (solved without an error, in the state's own phase).
struct TNeighbour {
  Extended Value = 0;
  bool Usable = false;
};

// The derivative at a state whose value is F0, from the neighbours that
// At(offset) gives at offsets -Step and +Step: the central quotient when
// both are usable, the one-sided quotient from the usable one otherwise (over
// that side's points at one and two steps, or over the state and that
// neighbour when the second point is not usable).
// When neither is, both steps are quartered, up to three times. An error a
// neighbour's solve leaves (a range limit passed) only makes that neighbour
// unusable: the pending error code and help context are put back after each
// call. False when no step gives a usable neighbour.
bool SidedDerivative(Extended F0, Extended Step, const std::function<TNeighbour(Extended)>& At, Extended& D);

// Error 142 ("%%1 data are not available for these conditions.") naming
// What, for a state with no usable neighbour; an error pending stands.
void NoUsableNeighbour(const char* What);

// Whether C is a heat capacity: a state's cp and cv are positive. Where the
// model gives none (a state where the isotherm falls, or a fitted liquid
// line that turns back next to Tc so that h falls as T rises), error 142
// naming What is set (an error pending stands) and false returned.
bool PositiveHeatCapacity(Extended C, const char* What);

}  // namespace kov
