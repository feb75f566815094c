// The property library's program-wide state: what lives between the calls of
// the substance routines rather than in a substance object.
#pragma once

#include "properties/MHEquation.h"
#include "properties/OutsideLibrary.h"

namespace kov {

struct TPropertyState {
  TMHWork MH;  // the older real-fluid family's fluid in progress and its state
  TRefpropState Refprop;  // the outside property library link's notice and mixture
  void Reset() {
    MH.Reset();
    Refprop.Reset();
  }
};
extern TPropertyState Properties;

// Block field of the older real-fluid family's current fluid.
inline Extended MHC(int Index) { return Properties.MH.Block[Index]; }

}  // namespace kov
